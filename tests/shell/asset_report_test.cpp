// Pictures and sounds that cannot be loaded are said, each on a line of its
// own, and once in the window; the game plays on.
#include <filesystem>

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
    fs::remove(gone);
    fs::remove(aFolder);
    fs::create_directory(aFolder);
    fs::remove(cut);
    WriteTextFile(cut, std::string(60, 'x'));

    testing::internal::CaptureStderr();
    GameRun run;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "torvel: cannot load the picture " + folder.path() + "/" + gone + ": No such file or directory\n" +
                  "torvel: cannot load the picture " + folder.path() + "/" + aFolder + ": not a regular file\n" +
                  "torvel: cannot load the sound " + folder.path() + "/" + cut + ": damaged or not readable\n");
    EXPECT_STREQ(KitNoticeText(NOTICE_ASSETS),
                 "2 pictures and 1 sound could not be loaded; see the terminal or torvel --where");
    EXPECT_TRUE(run.frames(30));
}

TEST(AssetReport, AWholeDataFolderSaysNothing) {
    TempWorkFolder folder;
    testing::internal::CaptureStderr();
    GameRun run;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_STREQ(KitNoticeText(NOTICE_ASSETS), "");
}
