// Where the game keeps its files: the home folder and data folder chosen for
// a table of layouts, and making an installed game's home folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/game.h"
#include "shell/home_folder.h"
#include "tests/support/game_fixture.h"

namespace fs = std::filesystem;

namespace {

// A made-up file system: a project with its data, a copied game, an
// installed prefix, a folder with an unrelated data/, and an empty one.
class HomeLayouts : public ::testing::Test {
protected:
    // Runs before each test, so every test starts with a new tree. The game's data folders get
    // both image and se, while unrelated/data holds only photos; that difference is what lets the
    // tests tell the game's data from a folder that merely has the same name.
    void SetUp() override {
        for (const char* game : {"project/data", "usb/torvel/data", "prefix/share/torvel/data", "saves/data"}) {
            fs::create_directories(at(game) / "image");
            fs::create_directories(at(game) / "se");
        }
        // The project's data lies beside this folder, not in it. An executable here therefore
        // finds no data of its own, and the project root has to be the start folder.
        fs::create_directories(at("project/build"));
        fs::create_directories(at("prefix/bin"));
        fs::create_directories(at("unrelated/data/photos"));
        fs::create_directories(at("empty"));
        fs::create_directories(at("user"));
        std::ofstream(at("a-file")) << "not a folder";
    }

    // Pass names without a leading slash: joining an absolute path would drop the temporary folder
    // and point into the real file system.
    fs::path at(const std::string& relative) const { return fs::path(folder_.path()) / relative; }
    std::string path(const std::string& relative) const { return at(relative).string(); }

    // Turns a row's short names into full paths. For xdg, "/xdg" becomes the folder xdg inside the
    // tree, "xdg" stays a relative path, "" stays empty and nullptr means the variable is not set.
    HomeLayout Layout(const char* start, const char* exe, const char* xdg) const {
        HomeLayout l;
        l.startFolder = path(start);
        l.exeFolder = path(exe);
        // The flag keeps an unset variable apart from an empty one; the tests expect both to lead
        // to the user's .local/share.
        l.hasXdgDataHome = xdg != nullptr;
        // The slash is skipped before joining, for the reason given at the "at" method's join: an
        // absolute right side would replace the tree's root.
        l.xdgDataHome = xdg == nullptr ? "" : xdg[0] == '/' ? path(xdg + 1) : xdg;
        l.userHome = path("user");
        return l;
    }

    TempWorkFolder folder_{false};
};

struct LayoutCase {
    const char* what;
    const char* start;
    const char* exe;
    const char* xdg;  // nullptr: unset; "/x": the folder x of the layout; else taken as it is
    HomeKind kind;
    const char* home;  // relative to the layout
    const char* data;
};

// The rows fix the order of choice: data in the start folder or beside the executable makes a
// portable game, and share/torvel/data next to the executable's folder is used only after that. An
// XDG_DATA_HOME that is empty or relative counts as unset.
TEST_F(HomeLayouts, ChoosesThePortableOrTheInstalledFolders) {
    const LayoutCase cases[] = {
        {"started in the project root", "project", "project/build", nullptr, HomeKind::Portable, "project",
         "project/data"},
        {"another folder with the game's data/", "saves", "project/build", nullptr, HomeKind::Portable, "saves",
         "saves/data"},
        {"the executable in a copied folder", "empty", "usb/torvel", nullptr, HomeKind::Portable, "usb/torvel",
         "usb/torvel/data"},
        {"started in the copied folder", "usb/torvel", "usb/torvel", nullptr, HomeKind::Portable, "usb/torvel",
         "usb/torvel/data"},
        {"a data/ in the start folder wins over the installed one", "saves", "prefix/bin", "/xdg",
         HomeKind::Portable, "saves", "saves/data"},
        {"installed, XDG_DATA_HOME set", "empty", "prefix/bin", "/xdg", HomeKind::Installed, "xdg/torvel",
         "prefix/share/torvel/data"},
        {"installed, XDG_DATA_HOME unset", "empty", "prefix/bin", nullptr, HomeKind::Installed,
         "user/.local/share/torvel", "prefix/share/torvel/data"},
        {"installed, XDG_DATA_HOME empty", "empty", "prefix/bin", "", HomeKind::Installed,
         "user/.local/share/torvel", "prefix/share/torvel/data"},
        {"installed, XDG_DATA_HOME relative", "empty", "prefix/bin", "xdg", HomeKind::Installed,
         "user/.local/share/torvel", "prefix/share/torvel/data"},
        {"an unrelated data/ is not the game's", "unrelated", "prefix/bin", nullptr, HomeKind::Installed,
         "user/.local/share/torvel", "prefix/share/torvel/data"},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        const HomeFolders f = ResolveHomeFolder(Layout(c.start, c.exe, c.xdg));
        EXPECT_EQ(f.kind, c.kind);
        EXPECT_EQ(fs::path(f.home), at(c.home));
        // Normalized because the data path may be reached through the executable's folder:
        // prefix/bin/../share/torvel/data has to equal prefix/share/torvel/data.
        EXPECT_EQ(fs::path(f.data).lexically_normal(), at(c.data));
    }
    // Resolving creates nothing.
    EXPECT_FALSE(fs::exists(at("user/.local")));
    EXPECT_FALSE(fs::exists(at("xdg")));
}

TEST_F(HomeLayouts, NoDataAnywhereNamesEveryFolderItLookedIn) {
    HomeFolders f = ResolveHomeFolder(Layout("empty", "project/build", nullptr));
    EXPECT_EQ(f.kind, HomeKind::NoData);
    // Order and separator are part of the expected text: start folder, executable's folder, then
    // the installed place. For an executable in project/build that last one is
    // project/share/torvel/data, listed although it does not exist.
    EXPECT_EQ(f.lookedIn, path("empty/data") + ", " + path("project/build/data") + ", " + path("project/share/torvel/data"));

    // Started beside the executable: that folder is named once.
    f = ResolveHomeFolder(Layout("project/build", "project/build", nullptr));
    EXPECT_EQ(f.kind, HomeKind::NoData);
    EXPECT_EQ(f.lookedIn, path("project/build/data") + ", " + path("project/share/torvel/data"));

    // An executable that cannot be found: only the start folder.
    HomeLayout unknown = Layout("unrelated", "empty", nullptr);
    // Cleared by hand, since Layout("") would give the temporary folder itself and not an empty
    // path.
    unknown.exeFolder.clear();
    f = ResolveHomeFolder(unknown);
    EXPECT_EQ(f.kind, HomeKind::NoData);
    // This data folder does exist but lacks the game's subfolders, so it is still reported as
    // looked in and not found.
    EXPECT_EQ(f.lookedIn, path("unrelated/data"));
}

TEST_F(HomeLayouts, AnInstalledHomeIsMadeWithItsScreenshotFolder) {
    // Neither deep nor deep/xdg exists yet, so making the home folder has to make its parents as
    // well.
    const HomeFolders f = ResolveHomeFolder(Layout("empty", "prefix/bin", "/deep/xdg"));
    ASSERT_EQ(f.kind, HomeKind::Installed);
    std::string error;
    ASSERT_TRUE(MakeHomeFolder(f, error)) << error;
    EXPECT_TRUE(fs::is_directory(at("deep/xdg/torvel") / kScreenshotFolder));
    // The second start finds it made, records and all.
    std::ofstream(at("deep/xdg/torvel") / kRecordFileName) << "records";
    ASSERT_TRUE(MakeHomeFolder(f, error)) << error;
    // Making the home folder again must succeed and leave the player's records untouched.
    EXPECT_EQ(folder_.read("deep/xdg/torvel/" + std::string(kRecordFileName)), "records");

    // A portable home is the player's folder as it is: nothing is added.
    const HomeFolders portable = ResolveHomeFolder(Layout("saves", "prefix/bin", nullptr));
    ASSERT_TRUE(MakeHomeFolder(portable, error)) << error;
    EXPECT_FALSE(fs::exists(at("saves") / kScreenshotFolder));
}

// Resolving still answers Installed in every case; the trouble only comes out when MakeHomeFolder
// tries to create something. The rows fail at different points: below a file, at the screenshot
// folder inside an existing home, and below a folder without write permission.
TEST_F(HomeLayouts, AnUnwritableXdgFolderIsRefusedWithItsPath) {
    struct Case {
        const char* what;
        const char* xdg;
        bool needsNonRoot;  // root writes into read-only folders
    };
    fs::create_directories(at("readonly"));
    // Mode 0555 allows listing and entering the folder but not creating anything in it.
    chmod(path("readonly").c_str(), 0555);
    fs::create_directories(at("blocked-shots/torvel"));
    std::ofstream(at("blocked-shots/torvel") / kScreenshotFolder) << "a file where the folder goes";
    const Case cases[] = {
        {"XDG_DATA_HOME is a file", "/a-file", false},
        {"the screenshot folder's name is taken by a file", "/blocked-shots", false},
        {"XDG_DATA_HOME is read-only", "/readonly", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsNonRoot && geteuid() == 0) continue;
        const HomeFolders f = ResolveHomeFolder(Layout("empty", "prefix/bin", c.xdg));
        ASSERT_EQ(f.kind, HomeKind::Installed);
        std::string error;
        EXPECT_FALSE(MakeHomeFolder(f, error));
        // rfind with position 0 can match only at the start, so this is a "starts with" test: the
        // message names the full home path first and gives the cause after it.
        EXPECT_EQ(error.rfind("cannot make the home folder " + f.home + ": ", 0), 0u) << error;
        // The message must also name the variable, as that is what the player can change.
        EXPECT_NE(error.find("XDG_DATA_HOME"), std::string::npos) << error;
    }
}

}  // namespace
