// Pictures and sounds come from outside the program: headers that ask for
// more than the game can use are refused before any memory is taken.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>

#include "kit/files/picture_bounds.h"
#include "kit/files/png_file.h"
#include "kit/files/wav.h"
#include "tests/support/child_process.h"
#include "tests/support/game_fixture.h"
#include "tests/support/headless_process.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

// Headers that ask for a huge picture or a long sound are refused with a
// note before any memory is taken: in a child limited to little memory the
// note appears (had the loader tried, the allocation would fail silently).
struct OversizedCase {
    const char* name;
    std::function<void(const char*)> make;
    std::function<bool(const char*)> load;
    const char* note;
};

void PutBe32(std::string& b, uint32_t v) {
    for (int i = 3; i >= 0; --i) b += char((v >> (8 * i)) & 0xFF);
}
void PutLe(std::string& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b += char((v >> (8 * i)) & 0xFF);
}

TEST(RecordSafety, OversizedPicturesAndSoundsAreRefusedFromTheirHeaders) {
    TempWorkFolder folder;
    const OversizedCase cases[] = {
        {"picture",
         [](const char* path) {
             std::string png("\x89PNG\r\n\x1a\n", 8);
             PutBe32(png, 13);
             png += "IHDR";
             PutBe32(png, 8000);
             PutBe32(png, 8000);
             png += std::string("\x08\x06\x00\x00\x00", 5);
             PutBe32(png, 0);  // checksums are not what is tested
             // A little data and the end: enough for a decoder to go on
             // and take the memory the header asks for.
             const std::string data("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);
             PutBe32(png, uint32_t(data.size()));
             png += "IDAT" + data;
             PutBe32(png, 0);
             PutBe32(png, 0);
             png += "IEND";
             PutBe32(png, 0);
             WriteTextFile(path, png);
         },
         [](const char* path) {
             Image img;
             return LoadPngImage(path, img);
         },
         "is 8000 x 8000 pixels"},
        {"sound",
         [](const char* path) {
             // Ten minutes of 48 kHz stereo, as a sparse file.
             const uint32_t data = 48000u * 4 * 600;
             std::string wav = "RIFF";
             PutLe(wav, 36 + data, 4);
             wav += "WAVEfmt ";
             PutLe(wav, 16, 4);
             PutLe(wav, 1, 2);
             PutLe(wav, 2, 2);
             PutLe(wav, 48000, 4);
             PutLe(wav, 48000 * 4, 4);
             PutLe(wav, 4, 2);
             PutLe(wav, 16, 2);
             wav += "data";
             PutLe(wav, data, 4);
             WriteTextFile(path, wav);
             truncate(path, off_t(wav.size()) + data);
         },
         [](const char* path) {
             SoundData sound;
             return LoadGameSound(path, sound);
         },
         "lasts 600 seconds"},
    };
    for (const OversizedCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.make("huge");
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(pipeFds[1], 2);
            if (!kAddressSanitizer) {  // it reserves far more address space than the limit
                const rlimit limit{size_t(256) << 20, size_t(256) << 20};
                setrlimit(RLIMIT_AS, &limit);
            }
            _exit(c.load("huge") ? 1 : 0);
        }
        close(pipeFds[1]);
        std::string err;
        char buffer[512];
        for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;) err.append(buffer, size_t(got));
        close(pipeFds[0]);
        EXPECT_EQ(WaitFor(pid), 0) << "refused";
        EXPECT_NE(err.find(c.note), std::string::npos) << err;
        EXPECT_EQ(Lines(err), 1) << err;
    }
}

// The side bound is inclusive, on each side alone: a picture of exactly
// kMaxImageSide passes, one pixel more either way is refused.
TEST(RecordSafety, APictureMayBeExactlyAtTheSideBoundAndNotAPixelMore) {
    TempWorkFolder folder(false);
    const struct {
        uint32_t w, h;
        bool ok;
    } cases[] = {
        {kMaxImageSide, kMaxImageSide, true},
        {1, kMaxImageSide, true},
        {kMaxImageSide + 1, 1, false},
        {1, kMaxImageSide + 1, false},
        {kMaxImageSide, kMaxImageSide + 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        std::string png("\x89PNG\r\n\x1a\n", 8);
        PutBe32(png, 13);
        png += "IHDR";
        PutBe32(png, c.w);
        PutBe32(png, c.h);
        png += std::string("\x08\x06\x00\x00\x00", 5);
        PutBe32(png, 0);
        PutBe32(png, 0);
        png += "IEND";
        PutBe32(png, 0);
        WriteTextFile("side.png", png);
        EXPECT_EQ(PictureWithinBounds("side.png"), c.ok);
    }
}

}  // namespace
