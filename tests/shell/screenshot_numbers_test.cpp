// A screenshot never replaces a picture: it takes the next number whose BMP
// and PNG names are both free, and the counter in the records follows it.
#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "kit/files/screenshot_file.h"
#include "records/record_file.h"
#include "tests/support/game_fixture.h"

namespace fs = std::filesystem;

namespace {

// Plants a record file with a chosen counter and a few pictures, plays the game with two presses
// of the screenshot key, then compares the folder and the counter on disk with the row. The
// counter is four bytes at kCountAt, written by the test and read back by CounterOnDisk with
// memcpy, so both sides use the machine's own byte order. The pictures may be read only after
// WaitForScreenshots returns.
constexpr size_t kCountAt = 327608;

// Takes a long long because picture numbers can go past the largest int.
std::string Shot(long long n, const char* ext) {
    return std::string(kScreenshotFolder) + "/Torvelプレイ画面_" + std::to_string(n) + "." + ext;
}

void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives 0 when the file is missing or too short to hold the counter.
int32_t CounterOnDisk() {
    const std::string bytes = Read(kRecordFileName);
    int32_t count = 0;
    if (bytes.size() >= kCountAt + 4) std::memcpy(&count, &bytes[kCountAt], 4);
    return count;
}

struct NumberCase {
    const char* name;
    int32_t counter;                   // in the record file at start
    std::vector<std::string> present;  // pictures already there
    std::vector<long long> taken;      // numbers of two presses, in order
    int32_t counterAfter;
};

}  // namespace

TEST(ScreenshotNumbers, NoPictureIsEverReplaced) {
    const long long kMax = INT_MAX;
    // With counter 3 and pictures 4 and 6 present, the first press takes 5 and the second skips 6
    // for 7. At the top, the pictures go on to 2147483648 and 2147483649 while the stored 32-bit
    // counter stays at INT_MAX.
    const NumberCase cases[] = {
        {"no pictures", 7, {}, {8, 9}, 9},
        {"old records restored", 3, {Shot(4, "bmp"), Shot(4, "png"), Shot(6, "bmp"), Shot(6, "png")}, {5, 7}, 7},
        // A kill between the picture and the records' save.
        {"a BMP left above the counter", 3, {Shot(4, "bmp")}, {5, 6}, 6},
        {"a PNG alone", 3, {Shot(4, "png")}, {5, 6}, 6},
        {"counter at the largest number", INT_MAX, {Shot(kMax, "bmp"), Shot(kMax, "png")}, {kMax + 1, kMax + 2},
         INT_MAX},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempWorkFolder folder;
        std::string records(kRecordFileSize, '\0');
        std::memcpy(&records[kCountAt], &c.counter, 4);
        Write(kRecordFileName, records);
        fs::create_directory(kScreenshotFolder);
        // Each picture's content includes its own name, so overwriting or swapping files would
        // both be noticed.
        for (const std::string& name : c.present) Write(name, "the player's own " + name);
        GameRun run;
        for (int press = 0; press < 2; ++press) {
            run.hold(KEY_LCONTROL, 1);
            // Three frames per press leave the key up in between, so the second hold counts as a
            // new press.
            ASSERT_TRUE(run.frames(3));
        }
        WaitForScreenshots();
        for (const std::string& name : c.present) EXPECT_EQ(Read(name), "the player's own " + name);
        for (long long n : c.taken) {
            EXPECT_EQ(Read(Shot(n, "bmp")).substr(0, 2), "BM") << n;
            EXPECT_EQ(Read(Shot(n, "png")).substr(1, 3), "PNG") << n;
        }
        EXPECT_EQ(run.lines("SaveDrawScreen").size(), 2u);
        EXPECT_EQ(CounterOnDisk(), c.counterAfter);
    }
}
