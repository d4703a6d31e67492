// Pictures and sounds that cannot be loaded are said, each on a line of its
// own, and once in the window; the game plays on.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <future>

#include "kit/desktop/notice.h"
#include "shell/assets.h"
#include "tests/support/game_fixture.h"
#include "tests/support/headless_process.h"

namespace fs = std::filesystem;

TEST(AssetReport, EachMissingOrDamagedAssetIsSaidOnceAndTheGamePlaysOn) {
    TempWorkFolder folder(false);
    // A data folder of links to the real files, some of which are then spoilt.
    fs::create_directory("data");
    for (const auto& e : fs::recursive_directory_iterator(TORVEL_DATA_DIR)) {
        const fs::path mine = "data" / fs::relative(e.path(), TORVEL_DATA_DIR);
        if (e.is_directory())
            fs::create_directories(mine);
        else
            fs::create_symlink(e.path(), mine);
    }
    const char* gone = kImageTable[1].path;
    const char* aFolder = kImageTable[2].path;
    const char* cut = kSoundTable[3].path;
    // Named pipes with no writer: opening one to read would wait for ever.
    const char* pipedPicture = kImageTable[4].path;
    const char* pipedSound = kSoundTable[5].path;
    fs::remove(gone);
    fs::remove(aFolder);
    fs::create_directory(aFolder);
    fs::remove(cut);
    WriteTextFile(cut, std::string(60, 'x'));
    for (const char* piped : {pipedPicture, pipedSound}) {
        fs::remove(piped);
        ASSERT_EQ(mkfifo(piped, 0644), 0);
    }

    testing::internal::CaptureStderr();
    std::unique_ptr<GameRun> run;
    auto start = std::async(std::launch::async, [&run] { run = std::make_unique<GameRun>(); });
    if (start.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // Let the stuck start go on, so the failure is reported, not a hang.
        for (const char* piped : {pipedPicture, pipedSound}) close(open(piped, O_WRONLY | O_NONBLOCK));
        ADD_FAILURE() << "the start waited on a named pipe";
    }
    start.wait();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "torvel: cannot load the picture " + folder.path() + "/" + gone + ": No such file or directory\n" +
                  "torvel: cannot load the picture " + folder.path() + "/" + aFolder + ": not a regular file\n" +
                  "torvel: cannot load the picture " + folder.path() + "/" + pipedPicture + ": not a regular file\n" +
                  "torvel: cannot load the sound " + folder.path() + "/" + cut + ": damaged or not readable\n" +
                  "torvel: cannot load the sound " + folder.path() + "/" + pipedSound + ": not a regular file\n");
    EXPECT_STREQ(KitNoticeText(NOTICE_ASSETS),
                 "3 pictures and 2 sounds could not be loaded; see the terminal or torvel --where");
    EXPECT_TRUE(run->frames(30));
}

TEST(AssetReport, AWholeDataFolderSaysNothing) {
    TempWorkFolder folder;
    testing::internal::CaptureStderr();
    GameRun run;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_STREQ(KitNoticeText(NOTICE_ASSETS), "");
}
