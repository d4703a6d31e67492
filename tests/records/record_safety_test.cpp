// Never losing a record: hostile record files at start-up, two games on one
// folder, kills at random moments, a full file system.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stb/stb_image.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <thread>

#include "kit/desktop/notice.h"
#include "kit/files/screenshot_file.h"
#include "records/record_keeping.h"
#include "tests/support/child_process.h"
#include "tests/support/game_fixture.h"
#include "tests/support/headless_process.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kRecords = "最終飛行距離データ.torvel";
constexpr size_t kCountAt = 327608;
constexpr size_t kBmpBytes = 54 + 700 * 3 * 550;
// The games run as this user when the tests run as root, so that file
// permissions mean what they mean for a player.
constexpr uid_t kPlayerId = 65534;

bool AsRoot() { return geteuid() == 0; }

// A valid record file whose every byte tells where it came from, with the
// screenshot counter at count.
std::string PatternRecords(int32_t count) {
    std::string b(kRecordFileSize, '\0');
    for (size_t i = 0; i < b.size(); ++i) b[i] = char((i * 7 + i / 251) % 251);
    std::memcpy(&b[kCountAt], &count, 4);
    return b;
}

int32_t CountIn(const std::string& bytes) {
    int32_t count = 0;
    if (bytes.size() >= kCountAt + 4) std::memcpy(&count, &bytes[kCountAt], 4);
    return count;
}

void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Starts the game in the working folder (as the player when the tests are
// root), its standard error to errFile; returns its process id.
pid_t StartGame(const std::vector<std::string>& args, const std::string& errFile) {
    std::vector<std::string> all{TORVEL_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(err, 2);
        if (AsRoot() && (setgroups(0, nullptr) != 0 || setgid(kPlayerId) != 0 || setuid(kPlayerId) != 0)) _exit(126);
        alarm(120);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Hands the folder and everything in it to the player.
void GiveToPlayer(const std::string& folder) {
    if (!AsRoot()) return;
    lchown(folder.c_str(), kPlayerId, kPlayerId);
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.path().filename() != "data") lchown(e.path().c_str(), kPlayerId, kPlayerId);
}

constexpr const char* kScreenshotKeys = "2 2 LCONTROL\n";

// Every hostile thing that can stand where the record file should: the
// start-up outcome, and what is left of a valid record file afterwards.
struct HostileCase {
    const char* name;
    std::function<void()> setUp;
    int exitCode;
    const char* errorStart;  // the first line of standard error ("" none)
    // After the run: the file (or link target) to check and its expected
    // bytes, given the valid pattern (count 10) written at set-up.
    const char* check;
    std::string expected;
};

TEST(RecordSafety, HostileRecordFilesAtStartUp) {
    const std::string valid = PatternRecords(10);
    const std::string saved = PatternRecords(11);
    std::string zeros(kRecordFileSize, '\0');
    std::string shortSaved = zeros;
    shortSaved.replace(0, 100, valid.substr(0, 100));
    int32_t one = 1;
    std::memcpy(&shortSaved[kCountAt], &one, 4);
    std::string emptySaved = zeros;
    std::memcpy(&emptySaved[kCountAt], &one, 4);

    const HostileCase cases[] = {
        {"unreadable",
         [&] {
             Write(kRecords, valid);
             chmod(kRecords, 0);
         },
         1, "torvel: cannot read the record file ", kRecords, valid},
        {"folder", [] { mkdir(kRecords, 0755); }, 1, "torvel: the record file ", "", ""},
        {"pipe", [] { mkfifo(kRecords, 0644); }, 1, "torvel: the record file ", "", ""},
        {"symbolic link",
         [&] {
             mkdir("store", 0755);
             Write("store/records.bin", valid);
             symlink("store/records.bin", kRecords);
         },
         0, "", "store/records.bin", saved},
        {"dangling link",
         [] {
             mkdir("store", 0755);
             symlink("store/gone.bin", kRecords);
         },
         1, "torvel: the record file ", "", ""},
        {"too short", [&] { Write(kRecords, valid.substr(0, 100)); }, 0, "", kRecords, shortSaved},
        {"too long", [&] { Write(kRecords, valid + std::string(5000, 'x')); }, 0, "", kRecords, saved},
        {"empty", [] { Write(kRecords, ""); }, 0, "", kRecords, emptySaved},
        {"read-only file",
         [&] {
             Write(kRecords, valid);
             chmod(kRecords, 0444);
         },
         0, "torvel: cannot save the records to ", kRecords, valid},
        {"read-only folder",
         [&] {
             Write(kRecords, valid);
             chmod(".", 0555);
         },
         0, "torvel: cannot save the screenshot ", kRecords, valid},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempWorkFolder folder;
        WriteTextFile("keys.txt", kScreenshotKeys);
        c.setUp();
        GiveToPlayer(folder.path());
        const std::string errFile = folder.path() + "/../" + fs::path(folder.path()).filename().string() + ".err";
        const int code = WaitFor(StartGame({"--headless", "--frames", "4", "--keys", "keys.txt"}, errFile));
        const std::string err = Read(errFile);
        std::remove(errFile.c_str());
        chmod(".", 0755);
        chmod(kRecords, 0644);
        EXPECT_EQ(code, c.exitCode) << err;
        EXPECT_EQ(err.compare(0, std::strlen(c.errorStart), c.errorStart), 0) << err;
        if (c.exitCode != 0) {
            EXPECT_EQ(Lines(err), 1) << err;
            EXPECT_NE(err.find(folder.path()), std::string::npos) << "the line names where: " << err;
        }
        if (c.check[0]) {
            EXPECT_TRUE(Read(c.check) == c.expected) << "the records changed wrongly";
        }
        struct stat st;
        if (std::string(c.name).find("link") != std::string::npos) {
            EXPECT_TRUE(lstat(kRecords, &st) == 0 && S_ISLNK(st.st_mode)) << "the link is kept";
        }
        if (std::string(c.name) == "dangling link") {
            EXPECT_FALSE(folder.exists("store/gone.bin"));
        }
    }
}

// Waits until some game holds the lock of the record file in the working
// folder.
bool LockTakenSoon() {
    const std::string lock = std::string(kRecords) + ".lock";
    for (int i = 0; i < 2000; ++i) {
        const int fd = open(lock.c_str(), O_RDONLY);
        if (fd >= 0) {
            const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
            if (!held) flock(fd, LOCK_UN);
            close(fd);
            if (held) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST(RecordSafety, ASecondGameOnTheSameRecordsIsRefused) {
    TempWorkFolder folder;
    Write(kRecords, PatternRecords(3));
    GiveToPlayer(folder.path());
    const std::string errA = folder.path() + ".a", errB = folder.path() + ".b";
    const pid_t first = StartGame({"--headless", "--frames", "100000000"}, errA);
    ASSERT_TRUE(LockTakenSoon());
    const int code = WaitFor(StartGame({"--headless", "--frames", "2"}, errB));
    const std::string err = Read(errB);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(err.rfind("torvel: the records 最終飛行距離データ.torvel in " + folder.path() + " are in use", 0), 0u)
        << err;
    EXPECT_EQ(Lines(err), 1);
    kill(first, SIGKILL);
    WaitFor(first);
    // With the first game gone the records are free again.
    EXPECT_EQ(WaitFor(StartGame({"--headless", "--frames", "2"}, errB)), 0) << Read(errB);
    std::remove(errA.c_str());
    std::remove(errB.c_str());
    EXPECT_TRUE(folder.read(kRecords) == PatternRecords(3));
}

// Waits until some game holds the lock of the working folder itself.
bool FolderLockTakenSoon() {
    for (int i = 0; i < 2000; ++i) {
        const int fd = open(".", O_RDONLY | O_DIRECTORY);
        if (fd >= 0) {
            const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
            if (!held) flock(fd, LOCK_UN);
            close(fd);
            if (held) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Whatever stands where the lock file should, a game either holds a lock or
// refuses to start: a second game is never running unlocked beside it.
TEST(RecordSafety, NoLockSituationLetsASecondGameRunUnlocked) {
    const std::string lock = std::string(kRecords) + ".lock";
    struct LockCase {
        const char* name;
        std::function<void()> setUp;  // run after the folder is the player's
        bool starts;                  // false: the first game refuses too
    };
    const LockCase cases[] = {
        {"unreadable lock file",
         [&] {
             Write(lock, "");
             chmod(lock.c_str(), 0);
             if (AsRoot()) lchown(lock.c_str(), 0, 0);
         },
         true},
        {"lock file a dangling link", [&] { symlink("gone/away", lock.c_str()); }, true},
        {"lock file a folder", [&] { mkdir(lock.c_str(), 0755); }, true},
        {"lock file a named pipe", [&] { mkfifo(lock.c_str(), 0644); }, true},
        {"read-only folder", [] { chmod(".", 0555); }, true},
        {"nothing lockable",
         [&] {
             symlink("gone/away", lock.c_str());
             chmod(".", 0311);
         },
         false},
    };
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempWorkFolder folder;
        Write(kRecords, PatternRecords(3));
        GiveToPlayer(folder.path());
        c.setUp();
        const std::string errA = folder.path() + ".a", errB = folder.path() + ".b";
        if (!c.starts) {
            const int code = WaitFor(StartGame({"--headless", "--frames", "2"}, errA));
            const std::string err = Read(errA);
            chmod(".", 0755);
            EXPECT_EQ(code, 1) << err;
            EXPECT_EQ(err.rfind("torvel: cannot lock the records ", 0), 0u) << err;
            EXPECT_NE(err.find(folder.path() + "/" + lock), std::string::npos) << "the line names the file: " << err;
            EXPECT_EQ(Lines(err), 1) << err;
        } else {
            const pid_t first = StartGame({"--headless", "--frames", "100000000"}, errA);
            EXPECT_TRUE(FolderLockTakenSoon()) << Read(errA);
            const int code = WaitFor(StartGame({"--headless", "--frames", "2"}, errB));
            const std::string err = Read(errB);
            kill(first, SIGKILL);
            WaitFor(first);
            chmod(".", 0755);
            EXPECT_EQ(code, 1) << err;
            EXPECT_NE(err.find(" are in use by another game"), std::string::npos) << err;
        }
        EXPECT_TRUE(folder.read(kRecords) == PatternRecords(3));
        std::remove(errA.c_str());
        std::remove(errB.c_str());
    }
}

bool IsTemporary(const fs::path& p) { return p.filename().string().find(".saving-") != std::string::npos; }

// Every picture under a final name is whole (and is removed once checked);
// temporary files a kill left are kept for the next game to clear.
// Checks the pictures the last round left: each whole, and each BMP with
// its PNG (the PNG goes into place first). A checked picture is then made
// a small marker of its own, which keeps its number taken as the picture
// did and shows whether a later round ever wrote over it.
void CheckPicturesWhole(const std::string& folder, std::set<std::string>& seen, int& pictures) {
    if (!fs::exists(folder)) return;
    auto marker = [](const std::string& name) { return "seen: " + name; };
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (!IsTemporary(e.path())) names.insert(e.path().string());
    for (const std::string& name : names) {
        const fs::path path(name);
        if (seen.count(name)) {
            EXPECT_EQ(Read(name), marker(name)) << name << " was written over";
            continue;
        }
        if (path.extension() == ".bmp") {
            EXPECT_EQ(fs::file_size(path), kBmpBytes) << name;
            EXPECT_TRUE(names.count(fs::path(path).replace_extension(".png").string())) << name << " has no PNG";
        } else {
            int w = 0, h = 0, n = 0;
            unsigned char* pixels = stbi_load(name.c_str(), &w, &h, &n, 3);
            EXPECT_TRUE(pixels && w == 700 && h == 550) << name << " is torn";
            stbi_image_free(pixels);
        }
        ++pictures;
    }
    for (const std::string& name : names)
        if (seen.insert(name).second) Write(name, marker(name));
}

int TemporaryFiles(const std::string& folder) {
    int count = 0;
    for (const auto& e : fs::recursive_directory_iterator(folder)) count += IsTemporary(e.path());
    return count;
}

int KillRounds() {
    const char* rounds = std::getenv("TORVEL_KILL_ROUNDS");
    return rounds ? std::max(1, std::atoi(rounds)) : 12;
}

// Two games started on one folder, each killed at a random moment while it
// saves the records and a screenshot every other frame: the record file is
// always whole and the valid records of one game, never short or mixed, no
// picture is torn or written over, and no BMP is left without its PNG.
TEST(RecordSafety, KillsAtRandomMomentsNeverLoseARecord) {
    TempWorkFolder folder;
    std::string keys;
    for (int frame = 2; frame < 4000; frame += 2) keys += std::to_string(frame) + " " + std::to_string(frame) + " LCONTROL\n";
    WriteTextFile("keys.txt", keys);
    Write(kRecords, PatternRecords(0));
    GiveToPlayer(folder.path());
    std::mt19937 random(std::random_device{}());
    const std::string errFile = folder.path() + ".err";
    int32_t lastCount = 0;
    int pictures = 0;
    std::set<std::string> seen;
    const int rounds = KillRounds();
    for (int round = 0; round < rounds; ++round) {
        const std::vector<std::string> args{"--headless", "--frames", "4000", "--keys", "keys.txt"};
        const pid_t first = StartGame(args, errFile);
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 300));
        const pid_t second = StartGame(args, errFile);
        std::this_thread::sleep_for(std::chrono::milliseconds(200 + random() % 900));
        kill(random() % 2 ? first : second, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 400));
        kill(first, SIGKILL);
        kill(second, SIGKILL);
        WaitFor(first);
        WaitFor(second);
        const std::string bytes = folder.read(kRecords);
        ASSERT_EQ(bytes.size(), kRecordFileSize) << "round " << round;
        const int32_t count = CountIn(bytes);
        ASSERT_TRUE(bytes == PatternRecords(count)) << "mixed records in round " << round;
        ASSERT_GE(count, lastCount) << "round " << round;
        lastCount = count;
        CheckPicturesWhole(folder.path() + "/スクリーンショット", seen, pictures);
    }
    // The next game clears what the kills left half-written.
    const int temporaries = TemporaryFiles(folder.path());
    // Files of the player's that only look alike stay.
    const char* kLookAlikes[] = {"最終飛行距離データ.torvel.backup", "notes.saving-1", "notes.saving-a.b.c"};
    for (const char* name : kLookAlikes) Write(name, "mine");
    EXPECT_EQ(WaitFor(StartGame({"--headless", "--frames", "2"}, errFile)), 0) << Read(errFile);
    EXPECT_EQ(TemporaryFiles(folder.path()), 2);
    for (const char* name : kLookAlikes) EXPECT_TRUE(folder.exists(name)) << name;
    std::remove(errFile.c_str());
    std::printf("[ kill loop ] %d rounds, %d saves, %d whole pictures, none written over, %d temporary files left by "
                "kills and cleared\n",
                rounds, lastCount, pictures, temporaries);
}

// A small file system of its own that can be filled to the last byte.
class FullDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        disk = folder.path() + "/disk";
        fs::create_directory(disk);
        if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=3m") != 0)
            GTEST_SKIP() << "cannot mount a small file system here (" << std::strerror(errno)
                         << "); the full-disk case is not tested";
        mounted = true;
        fs::create_directory_symlink(TORVEL_DATA_DIR, disk + "/data");
        fs::current_path(disk);
    }
    void TearDown() override {
        fs::current_path(folder.path());
        if (mounted) umount2(disk.c_str(), MNT_DETACH);
    }
    // Takes every free byte.
    void Fill() {
        std::ofstream filler("filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), block.size())) {
        }
        filler.close();
        std::ofstream more("filler2", std::ios::binary);
        more.put('f');
    }
    TempWorkFolder folder;
    std::string disk;
    bool mounted = false;
};

TEST_F(FullDiskTest, NothingPartialIsLeftAndSavesResumeOnceThereIsSpace) {
    Write(kRecords, PatternRecords(4));
    {
        GameRun run;
        fs::create_directory("スクリーンショット");
        Fill();
        run.hold(KEY_LCONTROL, 1);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(run.frames(3));
        WaitForScreenshots();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("cannot save the screenshot"), std::string::npos) << err;
        EXPECT_NE(err.find("cannot save the records"), std::string::npos) << err;
        EXPECT_NE(err.find("No space left on device"), std::string::npos) << err;
        EXPECT_TRUE(Read(kRecords) == PatternRecords(4)) << "the old records are whole";
        EXPECT_TRUE(fs::is_empty("スクリーンショット")) << "no partial picture is left";
        int others = 0;
        for (const auto& e : fs::directory_iterator(".")) others += e.path().filename().string().find(".torvel.") != std::string::npos && e.path().extension() != ".lock";
        EXPECT_EQ(others, 0) << "no temporary record file is left";
        EXPECT_STRNE(KitNoticeText(NOTICE_RECORDS), "");
        EXPECT_STRNE(KitNoticeText(NOTICE_SCREENSHOT), "");

        // Space is back: the next press saves picture 5 and the records.
        fs::remove("filler");
        fs::remove("filler2");
        testing::internal::CaptureStderr();
        run.hold(KEY_LCONTROL, 1);
        ASSERT_TRUE(run.frames(3));
        WaitForScreenshots();
        EXPECT_NE(testing::internal::GetCapturedStderr().find("saved again"), std::string::npos);
        EXPECT_EQ(CountIn(Read(kRecords)), 5);
        EXPECT_TRUE(fs::exists("スクリーンショット/Torvelプレイ画面_5.bmp"));
        EXPECT_TRUE(fs::exists("スクリーンショット/Torvelプレイ画面_5.png"));
        EXPECT_STREQ(KitNoticeText(NOTICE_RECORDS), "");
        EXPECT_STREQ(KitNoticeText(NOTICE_SCREENSHOT), "");
    }
}

// The end of the game tries a failing save once more, and keeps the image
// in a rescue copy when that fails too.
TEST_F(FullDiskTest, AtTheEndAFailingSaveIsTriedAgainThenRescued) {
    const std::string state = folder.path() + "/state";
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    for (const bool spaceComesBack : {true, false}) {
        SCOPED_TRACE(spaceComesBack ? "space comes back" : "the disk stays full");
        Write(kRecords, PatternRecords(4));
        GameRun run;
        Fill();
        run.hold(KEY_LCONTROL, 1);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(run.frames(3));
        WaitForScreenshots();
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(Read(kRecords) == PatternRecords(4)) << "the save failed";
        const std::string image(reinterpret_cast<const char*>(&run.game().records), kRecordFileSize);
        if (spaceComesBack) fs::remove("filler");
        testing::internal::CaptureStderr();
        const bool saved = FinishRecords(run.game().records);
        const std::string err = testing::internal::GetCapturedStderr();
        fs::remove("filler");
        fs::remove("filler2");
        EXPECT_EQ(saved, spaceComesBack) << err;
        if (spaceComesBack) {
            EXPECT_TRUE(Read(kRecords) == image) << "the last play is saved at the end";
            EXPECT_FALSE(fs::exists(state));
            continue;
        }
        EXPECT_TRUE(Read(kRecords) == PatternRecords(4)) << "the old records are whole";
        ASSERT_TRUE(fs::is_directory(state + "/torvel/rescue"));
        std::vector<fs::path> rescued(fs::directory_iterator(state + "/torvel/rescue"), {});
        ASSERT_EQ(rescued.size(), 1u);
        EXPECT_EQ(rescued[0].filename().string().rfind(std::string(kRecords) + ".rescue-", 0), 0u);
        EXPECT_TRUE(Read(rescued[0]) == image) << "the rescue copy holds the image";
        EXPECT_NE(err.find(rescued[0].string()), std::string::npos) << "where is said: " << err;
    }
    unsetenv("XDG_STATE_HOME");
}

// A picture's size from the real screenshot files: the BMP and the PNG of
// one press hold the same pixels.
TEST(RecordSafety, AScreenshotWritesBmpAndPngWithTheSamePixels) {
    TempWorkFolder folder;
    VirtualBackend::Options o;
    o.drawPixels = true;
    GameRun run(o);
    run.backend().holdKey(KEY_RETURN, 2, 2);
    run.backend().holdKey(KEY_RCONTROL, 150, 150);
    ASSERT_TRUE(run.frames(151));
    WaitForScreenshots();
    const std::string bmp = folder.read("スクリーンショット/Torvelプレイ画面_1.bmp");
    ASSERT_EQ(bmp.size(), kBmpBytes);
    int w = 0, h = 0, n = 0;
    unsigned char* png = stbi_load("スクリーンショット/Torvelプレイ画面_1.png", &w, &h, &n, 3);
    ASSERT_TRUE(png);
    ASSERT_EQ(w, 700);
    ASSERT_EQ(h, 550);
    long differing = 0, lit = 0;
    for (int y = 0; y < 550; ++y)
        for (int x = 0; x < 700; ++x) {
            const unsigned char* b = reinterpret_cast<const unsigned char*>(bmp.data()) + 54 + (549 - y) * 2100 + 3 * x;
            const unsigned char* p = png + (y * 700 + x) * 3;
            differing += b[0] != p[2] || b[1] != p[1] || b[2] != p[0];
            lit += p[0] + p[1] + p[2] > 0;
        }
    stbi_image_free(png);
    EXPECT_EQ(differing, 0);
    EXPECT_GT(lit, 1000) << "the picture shows the screen";
    EXPECT_EQ(std::distance(fs::directory_iterator("スクリーンショット"), fs::directory_iterator{}), 2);
}

}  // namespace
