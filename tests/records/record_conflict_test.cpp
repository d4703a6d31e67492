// A record file changed behind the game's back between two save points is
// never replaced: the game's image goes to a conflict copy beside it, and
// the newer file is taken up at the next screen. Records the game could not
// read are never written at all.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "kit/desktop/notice.h"
#include "records/record_keeping.h"
#include "tests/support/game_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kCountAt = 327608;

// A valid record file whose bytes tell where they came from.
std::string Pattern(int seed, int32_t count) {
    std::string b(kRecordFileSize, '\0');
    for (size_t i = 0; i < b.size(); ++i) b[i] = char((i * 7 + i / 251 + size_t(seed) * 13) % 251);
    std::memcpy(&b[kCountAt], &count, 4);
    return b;
}

void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Replaces the file the way a sync tool does: a new file renamed over it.
void Replace(const std::string& name, const std::string& bytes) {
    Write("incoming", bytes);
    fs::rename("incoming", name);
}

std::vector<std::string> ConflictCopies() {
    std::vector<std::string> names;
    const std::string prefix = std::string(kRecordFileName) + ".conflict-";
    for (const auto& e : fs::directory_iterator("."))
        if (e.path().filename().string().rfind(prefix, 0) == 0) names.push_back(e.path().filename().string());
    return names;
}

std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Image(Game& g) { return std::string(reinterpret_cast<const char*>(&g.records), kRecordFileSize); }

// One screenshot press: a save point on any screen.
void Press(GameRun& run) {
    run.hold(KEY_LCONTROL, 1);
    ASSERT_TRUE(run.frames(3));
}

struct Change {
    const char* name;
    bool startWithFile;
    std::function<void()> change;  // between the two save points
    bool conflict;
};

}  // namespace

TEST(RecordConflict, AFileChangedBetweenSavePointsIsKeptAndTheGamesImageGoesBesideIt) {
    const std::string newer = Pattern(2, 6880);
    const Change changes[] = {
        {"replaced by a newer file", true, [&] { Replace(kRecordFileName, newer); }, true},
        {"rewritten in place", true, [&] { Write(kRecordFileName, newer); }, true},
        {"arrived where there was none", false, [&] { Write(kRecordFileName, newer); }, true},
        {"cut short", true, [&] { Write(kRecordFileName, newer.substr(0, 100)); }, true},
        // The same bytes under a new file: nothing of anyone's to lose.
        {"copied over with the same bytes", true, [] { Replace(kRecordFileName, Read(kRecordFileName)); }, false},
        {"removed", true, [] { fs::remove(kRecordFileName); }, false},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        TempWorkFolder folder;
        if (c.startWithFile) Write(kRecordFileName, Pattern(1, 3));
        GameRun run;
        Press(run);
        c.change();
        const std::string onDisk = Read(kRecordFileName);
        testing::internal::CaptureStderr();
        Press(run);
        const std::string err = testing::internal::GetCapturedStderr();
        const std::vector<std::string> copies = ConflictCopies();
        if (!c.conflict) {
            EXPECT_TRUE(copies.empty());
            EXPECT_TRUE(Read(kRecordFileName) == Image(run.game())) << "saved as usual";
            continue;
        }
        EXPECT_TRUE(Read(kRecordFileName) == onDisk) << "the newer file keeps every byte";
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_TRUE(Read(copies[0]) == Image(run.game())) << "the copy holds the game's image";
        EXPECT_NE(err.find("torvel: the record file " + std::string(kRecordFileName) + " was changed by something else"),
                  std::string::npos)
            << err;
        EXPECT_NE(err.find(copies[0]), std::string::npos) << err;
        EXPECT_NE(std::string(KitNoticeText(NOTICE_RECORDS)).find(copies[0]), std::string::npos);

        // Until the next screen the game's saves go to its own copy.
        Press(run);
        EXPECT_EQ(ConflictCopies(), copies);
        EXPECT_TRUE(Read(copies[0]) == Image(run.game()));
        EXPECT_TRUE(Read(kRecordFileName) == onDisk);

        // Leaving the title takes up the newer file, and saves go there again.
        run.hold(KEY_RETURN, 2);
        ASSERT_TRUE(run.frames(200));
        ASSERT_EQ(run.game().shell.Scene, SceneModeSelect);
        std::string expected = onDisk;
        expected.resize(kRecordFileSize, '\0');
        EXPECT_TRUE(Image(run.game()) == expected) << "the image is the newer file's";
        Press(run);
        EXPECT_TRUE(Read(kRecordFileName) == Image(run.game()));
        EXPECT_EQ(ConflictCopies(), copies) << "no new copy";
    }
}

// Records the game could not read are never written, whatever the save
// points: a game that met them at its start (the window's start check
// refuses them; a game started past it keeps saving off) leaves them as
// they are, a link whose target is missing included, which a save would
// otherwise follow and fill.
TEST(RecordConflict, RecordsTheGameCouldNotReadAreNeverWritten) {
    TempWorkFolder folder;
    fs::create_symlink("missing.torvel", kRecordFileName);
    testing::internal::CaptureStderr();
    GameRun run;
    Press(run);
    Press(run);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fs::exists("missing.torvel")) << "a save followed the link";
    EXPECT_TRUE(fs::is_symlink(kRecordFileName));
    EXPECT_TRUE(ConflictCopies().empty());
    EXPECT_NE(err.find("symbolic link to something that does not exist"), std::string::npos) << err;
}
