// The game installed into a temporary prefix as a desktop program: its
// files, the validators of the desktop entry and metainfo, the icons, a
// start from an empty folder in a real window, --where, the uninstall, and
// the message when there is no game data anywhere.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "records/record_file.h"
#include "game/game.h"
#include "shell/home_folder.h"
#include "tests/support/game_fixture.h"
#include "tests/support/headless_process.h"
#include "tests/support/x_session.h"

namespace fs = std::filesystem;

namespace {

// Each size is text because it serves twice: IconFile puts it into the folder name, and the icon
// test turns it into a number with std::stoi to compare with the picture's own width and height.
const char* const kIconSizes[] = {"32", "64", "128", "256"};
// Must equal the whole window title: the window test looks for it between the quotes xprop prints.
// WaitForWindow searches only for the part TORVEL.
const char* const kCaption = "TORVEL バージョン情報：1.00";
constexpr int kWidth = 700;
constexpr int kHeight = 550;

// Single quotes make the shell take the text literally, so a space or $ in a path stays part of
// one word.
std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Installs this build into PREFIX; the exit status of cmake --install.
int Install(const fs::path& prefix, const fs::path& log) {
    // The order of the redirections matters: output goes to the log first, then 2>&1 sends the
    // errors to the same place. SetUp prints this log when the install failed.
    const std::string command = Quoted(TORVEL_CMAKE) + " --install " + Quoted(TORVEL_BUILD_DIR) + " --prefix " +
                                Quoted(prefix.string()) + " >" + Quoted(log.string()) + " 2>&1";
    // On POSIX this is a wait status, not the plain exit code: an exit with 1 comes back as 256.
    // Compare it only with 0.
    return std::system(command.c_str());
}

// The regular files under a folder, by path relative to it.
std::set<std::string> FilesUnder(const fs::path& root) {
    std::set<std::string> out;
    std::error_code ec;
    // The error_code overloads keep a missing or unreadable folder from throwing: the walk ends
    // and the set holds what was found so far, nothing for a missing root. Folders are left out,
    // so an empty one never shows in the result.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (!it->is_directory()) out.insert(fs::relative(it->path(), root).generic_string());
    return out;
}

// AppFile("share/applications", ".desktop") gives share/applications/, then kAppId, then .desktop.
// The path is relative to the prefix, so the package test can put usr/ in front.
std::string AppFile(const char* folder, const char* suffix) {
    return std::string(folder) + "/" + kAppId + suffix;
}

std::string IconFile(const std::string& size) {
    return "share/icons/hicolor/" + size + "x" + size + "/apps/" + kAppId + ".png";
}

// A value line "Key=value" of a desktop entry; "" when missing.
std::string DesktopValue(const std::string& entry, const std::string& key) {
    // The newline ties the key to the start of a line, so Name does not match inside GenericName=.
    // The equals sign keeps Keywords from matching Keywords[ja]=. The first match in the text
    // wins, whatever group it is in.
    const std::string start = "\n" + key + "=";
    const size_t at = entry.find(start);
    if (at == std::string::npos) return "";
    const size_t from = at + start.size();
    // For a last line without a newline, find gives npos; the count is then still larger than what
    // is left, and substr stops at the end of the text.
    return entry.substr(from, entry.find('\n', from) - from);
}

// The caller must make sure that at + 3 lies inside the text. The bytes go through uint8_t because
// a signed char of 0x80 would otherwise widen to 0xFFFFFF80 and spoil the higher bytes. Example:
// 00 00 01 00 gives 256.
uint32_t BigEndian32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint32_t(uint8_t(b[at + 3]));
}

// Installed once per test program into a prefix of its own; every test
// starts the game with its own HOME and XDG_DATA_HOME under root().
class InstalledGame : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "torvel-install-XXXXXX").string();
        // mkdtemp replaces the X's in the string itself, so pattern names the new folder
        // afterwards. On failure root_ stays null and status_ stays -1, which SetUp checks.
        if (!mkdtemp(pattern.data())) return;
        // Links in the temporary path are resolved here, because tests compare paths built from
        // root_ with text the game prints and with the desktop entry. It must be set before
        // prefix() is called on the next line.
        root_ = new fs::path(fs::canonical(pattern));
        status_ = Install(prefix(), *root_ / "install.log");
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        if (root_) fs::remove_all(*root_, ec);
        delete root_;
        root_ = nullptr;
    }
    // A failed ASSERT here keeps the test body from running. Only the HOME folder is made: the
    // data and settings folders stay missing, so a test can tell whether the game created them.
    void SetUp() override {
        ASSERT_NE(root_, nullptr);
        ASSERT_EQ(status_, 0) << ReadFile((*root_ / "install.log").string());
        fs::create_directories(user());
    }
    // Every test must meet the state of a first start, so whatever the game kept is removed.
    // remove_all also copes with xdg() being a plain file, as one test makes it. The installed
    // prefix stays for the next test.
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(user(), ec);
        fs::remove_all(xdg(), ec);
        fs::remove_all(config(), ec);
    }

    static fs::path prefix() { return *root_ / "prefix"; }
    static fs::path user() { return *root_ / "user"; }
    static fs::path xdg() { return *root_ / "xdg"; }
    // The game's own folder below XDG_DATA_HOME. It keeps the record file and the screenshots; the
    // settings live below config() instead.
    static fs::path home() { return xdg() / "torvel"; }
    static fs::path config() { return *root_ / "config"; }
    static std::string binary() { return (prefix() / "bin/torvel").string(); }
    // The strings are static so that the c_str() pointers still point at live text after the
    // return. Each call assigns them again, with the same paths as long as root_ stays the same.
    static std::vector<EnvChange> PlayerEnv() {
        static std::string userPath, xdgPath, configPath;
        userPath = user().string();
        xdgPath = xdg().string();
        configPath = config().string();
        return {{"HOME", userPath.c_str()}, {"XDG_DATA_HOME", xdgPath.c_str()}, {"XDG_CONFIG_HOME", configPath.c_str()}};
    }

    // One install serves the whole suite, so both members are static. A null root_ means there is
    // no temporary folder; status_ is 0 only after a successful install.
    static fs::path* root_;
    static int status_;
};
fs::path* InstalledGame::root_ = nullptr;
int InstalledGame::status_ = -1;

TEST_F(InstalledGame, PutsEveryFileWhereTheDesktopLooksForIt) {
    // The sets are compared for equality, so a file too many fails the test just like a missing
    // one. The data files are listed from the source folder, and a new one needs no change here.
    std::set<std::string> expected{"bin/torvel", AppFile("share/applications", ".desktop"),
                                   AppFile("share/metainfo", ".metainfo.xml")};
    for (const char* size : kIconSizes) expected.insert(IconFile(size));
    for (const std::string& f : FilesUnder(TORVEL_DATA_DIR)) expected.insert("share/torvel/data/" + f);
    EXPECT_EQ(FilesUnder(prefix()), expected);
    EXPECT_EQ(access(binary().c_str(), X_OK), 0);
    // Compared inside EXPECT_TRUE, not with EXPECT_EQ, so a difference prints the file's name and
    // not the bytes of two binary files.
    for (const std::string& f : FilesUnder(TORVEL_DATA_DIR))
        EXPECT_TRUE(ReadFile((prefix() / "share/torvel/data" / f).string()) ==
                    ReadFile((fs::path(TORVEL_DATA_DIR) / f).string()))
            << f;

    // The menu starts the installed binary by its full path, and the
    // entry, the icon and the window share the one id.
    const std::string entry = ReadFile((prefix() / AppFile("share/applications", ".desktop")).string());
    EXPECT_EQ(DesktopValue(entry, "Exec"), "\"" + binary() + "\"");
    EXPECT_EQ(DesktopValue(entry, "Icon"), kAppId);
    EXPECT_EQ(DesktopValue(entry, "StartupWMClass"), kAppId);
    const std::string meta = ReadFile((prefix() / AppFile("share/metainfo", ".metainfo.xml")).string());
    EXPECT_NE(meta.find("<id>" + std::string(kAppId) + "</id>"), std::string::npos);
    // The leading > makes the id start right after the tag, so a longer name that merely ends in
    // it does not match.
    EXPECT_NE(meta.find(">" + std::string(kAppId) + ".desktop</launchable>"), std::string::npos);
}

TEST_F(InstalledGame, DesktopEntryAndMetainfoValidate) {
    for (const char* tool : {"desktop-file-validate", "appstreamcli"})
        if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    const std::string entry = (prefix() / AppFile("share/applications", ".desktop")).string();
    const std::string meta = (prefix() / AppFile("share/metainfo", ".metainfo.xml")).string();
    // desktop-file-validate prints warnings and hints but fails only on errors.
    EXPECT_EQ(Shell("desktop-file-validate " + Quoted(entry) + " 2>&1; echo \"exit $?\""), "exit 0");
    // The exit status is echoed into the text because the test reads it from Shell's result,
    // together with the messages.
    const std::string result = Shell("appstreamcli validate --no-net " + Quoted(meta) + " 2>&1; echo \"exit $?\"");
    // "exit 0" is six characters long. A status of 10 would end in "xit 10" and fail as well.
    EXPECT_EQ(result.substr(result.size() - 6), "exit 0") << result;
    // appstreamcli marks warnings with W: and errors with E:. Both are refused even when the exit
    // status is 0; plain information lines may appear.
    EXPECT_EQ(result.find("W:"), std::string::npos) << result;
    EXPECT_EQ(result.find("E:"), std::string::npos) << result;
    // What a software centre and a Japanese desktop show.
    const std::string text = ReadFile(entry), xml = ReadFile(meta);
    for (const char* key : {"Name[ja]", "Comment[ja]", "Keywords", "Keywords[ja]"})
        EXPECT_NE(DesktopValue(text, key), "") << key;
    for (const char* part : {"<project_license>", "<developer", "<control>gamepad</control>", "<screenshot type=\"default\">",
                             "<content_rating", "<url type=\"homepage\">"})
        EXPECT_NE(xml.find(part), std::string::npos) << part;
}

TEST_F(InstalledGame, IconsHaveTheirSizesAndTheWindowIconsArtwork) {
    for (const char* size : kIconSizes) {
        SCOPED_TRACE(size);
        const std::string png = ReadFile((prefix() / IconFile(size)).string());
        // In a PNG the width starts at byte 16, the height at 20, and the colour type is byte 25,
        // so 26 bytes are the least the checks below may read.
        ASSERT_GE(png.size(), size_t(26));
        // The first byte of the signature is not a letter; the name follows it.
        EXPECT_EQ(png.substr(1, 3), "PNG");
        EXPECT_EQ(BigEndian32(png, 16), uint32_t(std::stoi(size)));
        EXPECT_EQ(BigEndian32(png, 20), uint32_t(std::stoi(size)));
        EXPECT_EQ(png[25], 6);  // RGBA: the tile's rounded corners are transparent
    }
    // At its design size the icon is the window's icon, byte for byte.
    EXPECT_TRUE(ReadFile((prefix() / IconFile("64")).string()) ==
                ReadFile((fs::path(TORVEL_DATA_DIR) / "icon.png").string()));
}

// The window tests skip when this is false, so a machine without the X tools does not report
// failures.
bool CanShowWindows() {
    for (const char* tool : {"Xvfb", "xdotool", "xprop"})
        if (!OnPath(tool)) return false;
    return XToolsLoaded();
}

// The id of the game's window once it shows; "" if the game ends first.
std::string WaitForWindow(const std::string& display, Child& game) {
    std::string id;
    // Watching the game as well ends the wait at once when it quits early, and the caller can show
    // its log. The id is also empty when the wait runs out. head keeps the first id if several
    // windows match, since the callers pass it to std::stoul.
    WaitFor([&] {
        id = Shell("DISPLAY=" + display + " xdotool search --name TORVEL 2>/dev/null | head -n 1");
        return !id.empty() || !game.running();
    });
    return id;
}

TEST_F(InstalledGame, StartsFromAnEmptyFolderAndKeepsItsFilesInTheXdgFolder) {
    if (!CanShowWindows()) GTEST_SKIP() << "no Xvfb, xdotool, xprop or libX11: no real-window test";
    // Declared before the game's Child: locals are destroyed in reverse order, so the server
    // outlives the game that draws on it.
    PrivateXServer server;
    ASSERT_TRUE(server.up()) << "no private X server";
    const std::string display = server.display();
    const std::string x = "DISPLAY=" + display + " ";

    TempWorkFolder empty(false);
    const std::string log = (*root_ / "window.log").string();
    std::vector<EnvChange> env = PlayerEnv();
    // Holds a pointer into display, which therefore has to live as long as env is used.
    env.push_back({"DISPLAY", display.c_str()});
    Child game({binary()}, env, log);

    const std::string id = WaitForWindow(display, game);
    ASSERT_FALSE(id.empty()) << "no window; the game said:\n" << ReadFile(log);
    EXPECT_NE(Shell(x + "xprop -id " + id + " _NET_WM_NAME").find(std::string("\"") + kCaption + "\""),
              std::string::npos);
    // The desktop matches the window to its entry by this class.
    EXPECT_NE(Shell(x + "xprop -id " + id + " WM_CLASS").find(std::string("\"") + kAppId + "\""), std::string::npos);
    // The title is drawn: the pictures came from the installed data.
    std::vector<uint32_t> pixels;
    // The window can exist before its first picture, so this polls. More than 3850 of the 385000
    // pixels, one in a hundred, must be other than zero; a few stray dots are not enough.
    EXPECT_TRUE(WaitFor([&] {
        return WindowPixels(display, std::stoul(id), kWidth, kHeight, pixels) &&
               std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return p != 0; }) > kWidth * kHeight / 100;
    }));

    // A first start: "How to play" holds the game until RETURN closes it,
    // and the settings file is kept from then on.
    const fs::path settings = config() / "torvel/settings.ini";
    EXPECT_FALSE(fs::exists(settings));
    // The window needs the focus before the key arrives. The key is held for 0.3 seconds, not just
    // tapped, so a game that looks at the keys once per frame can see it.
    Shell(x + "xdotool windowfocus --sync " + id + " keydown Return sleep 0.3 keyup Return");
    // The settings file is the sign that "How to play" has closed. Without this wait the Control
    // key could arrive while that screen still holds the game.
    EXPECT_TRUE(WaitFor([&] { return fs::exists(settings); }));
    Shell(x + "xdotool windowfocus --sync " + id + " keydown Control_L sleep 0.3 keyup Control_L");
    const std::string shot = (home() / kScreenshotFolder / "Torvelプレイ画面_1.bmp").string();
    const std::string records = (home() / kRecordFileName).string();
    // Existing files are not enough, as they may be half written: the screenshot must have bytes,
    // and the record file its full fixed size.
    EXPECT_TRUE(WaitFor([&] { return FileSize(shot) > 0 && FileSize(records) == kRecordFileSize; }))
        << "screenshot " << FileSize(shot) << " bytes, record file " << FileSize(records) << " bytes";

    // The window is asked to close, and the process is not killed, so the exit code below is that
    // of the game's own way out.
    ASSERT_TRUE(AskWindowToClose(display, std::stoul(id)));
    EXPECT_EQ(game.wait(), 0) << ReadFile(log);
    EXPECT_TRUE(FilesUnder(empty.path()).empty()) << "the game wrote into the folder it was started in";
    // Catches an empty folder too, which FilesUnder does not list.
    EXPECT_TRUE(fs::is_empty(empty.path()));
}

TEST_F(InstalledGame, RecordsTheKeysFileWhereThePlayerNamedIt) {
    if (!CanShowWindows()) GTEST_SKIP() << "no Xvfb, xdotool, xprop or libX11: no real-window test";
    PrivateXServer server;
    ASSERT_TRUE(server.up()) << "no private X server";
    const std::string display = server.display();

    TempWorkFolder start(false);
    const std::string log = (*root_ / "record.log").string();
    std::vector<EnvChange> env = PlayerEnv();
    env.push_back({"DISPLAY", display.c_str()});
    Child game({binary(), "--record-keys", "play.keys"}, env, log);
    const std::string id = WaitForWindow(display, game);
    ASSERT_FALSE(id.empty()) << "no window; the game said:\n" << ReadFile(log);
    ASSERT_TRUE(AskWindowToClose(display, std::stoul(id)));
    // The keys file is read only after the game has ended, when its writing is over.
    EXPECT_EQ(game.wait(), 0) << ReadFile(log);
    // Named from the folder it was started in, though the game plays in its home.
    EXPECT_EQ(start.read("play.keys").rfind("# --seed ", 0), 0u) << start.read("play.keys");
    EXPECT_FALSE(fs::exists(home() / "play.keys"));
}

TEST_F(InstalledGame, WherePrintsTheFoldersWithoutMakingThem) {
    TempWorkFolder empty(false);
    const std::string log = (*root_ / "where.log").string();
    Child where({binary(), "--where"}, PlayerEnv(), log);
    EXPECT_EQ(where.wait(), 0);
    // The data folder is found from the binary's place: bin/../share/torvel/data shortens to
    // share/torvel/data under the prefix. The shortening works on the text alone, without looking
    // at the disk.
    const std::string data = (prefix() / "bin/../share/torvel/data").lexically_normal().string();
    // The whole output is compared, including the spaces that line up the columns, so a new line
    // or label has to be added here too.
    EXPECT_EQ(ReadFile(log), "home folder:       " + home().string() + "\n" + "data folder:       " + data + "\n" +
                                 "record file:       " + (home() / kRecordFileName).string() + "\n" +
                                 "screenshot folder: " + (home() / kScreenshotFolder).string() + "\n" +
                                 "settings file:     " + (config() / "torvel/settings.ini").string() + "\n");
    EXPECT_FALSE(fs::exists(xdg()));
    EXPECT_FALSE(fs::exists(config()));
    EXPECT_TRUE(fs::is_empty(empty.path()));
}

TEST_F(InstalledGame, AReplayRunsInItsFolderWithTheInstalledData) {
    TempWorkFolder copy(false);
    const std::string log = (*root_ / "replay.log").string();
    Child replay({binary(), "--headless", "--frames", "2", "--trace", "t.txt", "--trace-only", "DrawImage"},
                 PlayerEnv(), log);
    EXPECT_EQ(replay.wait(), 0) << ReadFile(log);
    // The traced names stay the relative ones; "-" would mean not loaded.
    EXPECT_NE(copy.read("t.txt").find("1 DrawImage data/image/rloop.png 0 0\n"), std::string::npos)
        << copy.read("t.txt");
    // A headless replay works in the folder it was started in, so the player's data folder must
    // not appear.
    EXPECT_FALSE(fs::exists(xdg()));
}

TEST_F(InstalledGame, RefusesToStartWithoutAHomeFolderItCanMake) {
    TempWorkFolder empty(false);
    // A plain file in place of the parent folder stops the game from making its home even when the
    // tests run as root, which removed write permission would not. The unnamed stream closes at
    // the end of the statement.
    std::ofstream(xdg()) << "a file where the folder goes";
    const std::string log = (*root_ / "blocked.log").string();
    Child game({binary()}, PlayerEnv(), log);
    EXPECT_EQ(game.wait(), 1);
    const std::string err = ReadFile(log);
    // Only the start of the message is fixed, because the reason after the colon comes from the
    // system. The next check wants exactly one line.
    EXPECT_EQ(err.rfind("torvel: cannot make the home folder " + home().string() + ": ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(fs::is_empty(empty.path()));
}

TEST_F(InstalledGame, UninstallRemovesTheInstalledFilesButKeepsThePlayers) {
    // A second prefix, so that uninstalling leaves the shared install to the other tests. It lies
    // under root_ and goes away with the suite.
    const fs::path other = *root_ / "other";
    ASSERT_EQ(Install(other, *root_ / "other.log"), 0);
    // With the prefix ~/.local the player's home folder is share/torvel.
    const fs::path records = other / "share/torvel" / kRecordFileName;
    // Plays the part of a player's record file, in the same folder that holds the installed data.
    // The stream is closed at once, so the text is on disk before the script runs.
    std::ofstream(records) << "records";
    const std::string command = Quoted(std::string(TORVEL_BUILD_DIR) + "/uninstall.sh") + " " + Quoted(other.string());
    const std::string said = Shell(command + " 2>&1; echo \"exit $?\"");
    ASSERT_NE(said.find("exit 0"), std::string::npos) << said;
    // It says what it removed, and what it kept.
    EXPECT_NE(said.find("removed " + (other / "bin/torvel").string() + "\n"), std::string::npos) << said;
    EXPECT_NE(said.find("kept " + (other / "share/torvel").string()), std::string::npos) << said;
    // A second run over the same prefix must find nothing left to remove, and must still leave the
    // player's file, as the next two checks show.
    EXPECT_NE(Shell(command).find("nothing removed"), std::string::npos);
    EXPECT_EQ(FilesUnder(other), std::set<std::string>{"share/torvel/" + std::string(kRecordFileName)});
    EXPECT_EQ(ReadFile(records.string()), "records");
    // The suite's own install is untouched.
    EXPECT_EQ(access(binary().c_str(), X_OK), 0);
}

// The Debian package cpack builds (./run.sh package): unpacked with dpkg -x
// into an empty folder, every file is at its Debian place, the menu starts
// /usr/games/torvel, and its entry and metainfo validate.
TEST(DebianPackage, UnpacksWithEveryFileAtItsPlace) {
    // Taken from the folder of the cmake that made the build, so the two programs belong together
    // and PATH plays no part.
    const fs::path cpack = fs::path(TORVEL_CMAKE).parent_path() / "cpack";
    for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps", "desktop-file-validate", "appstreamcli"})
        if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    TempWorkFolder folder(false);
    const fs::path out = fs::path(folder.path()) / "out";
    // cpack reads its configuration from the current folder, hence the cd into the build folder.
    // -B sends its output to the temporary folder.
    const std::string made = Shell("cd " + Quoted(TORVEL_BUILD_DIR) + " && " + Quoted(cpack.string()) +
                                   " -G DEB -B " + Quoted(out.string()) + " 2>&1; echo \"exit $?\"");
    ASSERT_NE(made.find("exit 0"), std::string::npos) << made;
    std::vector<fs::path> debs;
    // cpack can leave its own working folders beside the package, so only .deb files count.
    // Exactly one is required because everything below uses debs[0].
    for (const auto& e : fs::directory_iterator(out))
        if (e.path().extension() == ".deb") debs.push_back(e.path());
    ASSERT_EQ(debs.size(), 1u) << made;
    EXPECT_EQ(debs[0].filename().string().rfind("torvel_", 0), 0u) << debs[0];
    const fs::path root = fs::path(folder.path()) / "root";
    // -x only unpacks the files: nothing is installed on the machine and no package scripts run.
    // The output must be just the status 0, so any message fails it too.
    ASSERT_EQ(Shell("dpkg-deb -x " + Quoted(debs[0].string()) + " " + Quoted(root.string()) + " 2>&1; echo $?"), "0");

    std::set<std::string> expected{"usr/games/torvel", "usr/" + AppFile("share/applications", ".desktop"),
                                   "usr/" + AppFile("share/metainfo", ".metainfo.xml"),
                                   "usr/share/doc/torvel/copyright", "usr/share/doc/torvel/changelog.gz",
                                   "usr/share/man/man6/torvel.6.gz"};
    for (const char* size : kIconSizes) expected.insert("usr/" + IconFile(size));
    for (const std::string& f : FilesUnder(TORVEL_DATA_DIR)) expected.insert("usr/share/torvel/data/" + f);
    EXPECT_EQ(FilesUnder(root), expected);
    const fs::path entry = root / ("usr/" + AppFile("share/applications", ".desktop"));
    const fs::path meta = root / ("usr/" + AppFile("share/metainfo", ".metainfo.xml"));
    // Here the path stands without quotes, unlike the entry of an install into a prefix, whose
    // Exec value is quoted.
    EXPECT_EQ(DesktopValue(ReadFile(entry.string()), "Exec"), "/usr/games/torvel");
    EXPECT_EQ(Shell("desktop-file-validate " + Quoted(entry.string()) + " 2>&1; echo \"exit $?\""), "exit 0");
    const std::string result = Shell("appstreamcli validate --no-net " + Quoted(meta.string()) + " 2>&1; echo \"exit $?\"");
    EXPECT_EQ(result.substr(result.size() - 6), "exit 0") << result;
    EXPECT_EQ(result.find("W:"), std::string::npos) << result;
    // The package says what it needs: the libraries and the faces.
    const std::string control = Shell("dpkg-deb -f " + Quoted(debs[0].string()) + " Depends Section");
    for (const char* need : {"libsdl2", "fonts-ipaexfont-gothic", "fonts-open-sans", "Section: games"})
        EXPECT_NE(control.find(need), std::string::npos) << need << " in " << control;
}

// The built game started where there is no game data at all: the build
// folder holds none, and no prefix is installed around it.
TEST(NoGameData, EveryWayOfStartingSaysWhereItLookedAndExitsWith1) {
    TempWorkFolder empty(false);
    const fs::path exeFolder = fs::canonical(TORVEL_BINARY).parent_path();
    // The three places in the order the message must name them: the current folder, beside the
    // binary, and share next to the binary's folder. For a binary in /a/b the last two are
    // /a/b/data and /a/share/torvel/data.
    const std::string message = "torvel: no game data found (looked in: " +
                                (fs::canonical(empty.path()) / "data").string() + ", " +
                                (exeFolder / "data").string() + ", " +
                                (exeFolder / "../share/torvel/data").lexically_normal().string() +
                                "); build it with ./run.sh, or install the game\n";
    // The empty list starts the normal window game. The others cover a query, a replay and a
    // recording, which must all fail with the same message.
    const std::vector<std::string> ways[] = {{}, {"--where"}, {"--headless", "--frames", "5"}, {"--record-keys", "k.keys"}};
    for (const std::vector<std::string>& args : ways) {
        // Names the way of starting in each failure. The empty list has no args[0], so it gets a
        // text of its own.
        SCOPED_TRACE(args.empty() ? "the window game" : args[0]);
        const ProcessResult r = RunTorvel(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, message);
        EXPECT_TRUE(r.out.empty());
        // Checked after each start, so that even --record-keys may not leave a k.keys behind.
        EXPECT_TRUE(fs::is_empty(empty.path()));
    }
}

}  // namespace
