/*
 * Finds the folder that holds the game data and derives from its position which folder becomes the
 * working folder. ThisProcessLayout gathers the facts of the running process, ResolveHomeFolder
 * tests candidate folders against the disk, and EnterHomeFolder and PrintWhere act on the
 * HomeFolders it returns. PrintWhere just reports, while EnterHomeFolder may create folders, move
 * the process into the home folder and hand the kit a data path. Relative names opened afterwards
 * resolve against that new folder, so a path meant from the start folder must be made absolute
 * first.
 */
#include "shell/home_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "kit/kit.h"
#include "shell/command_line.h"
#include "game/game.h"
#include "shell/settings_file.h"
#include "shell/start_refusal.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kDataFolderName = "data";
// Install layout: PREFIX/bin/torvel reads PREFIX/share/torvel/data.
constexpr const char* kInstalledDataFromExe = "../share/torvel/data";
constexpr const char* kXdgDefaultFromHome = ".local/share";
// Begins with a slash because ConfigFolder joins it as plain text. kXdgDefaultFromHome has none
// because it is joined with the / of fs::path, where an absolute right side would replace the
// home.
constexpr const char* kXdgConfigDefaultFromHome = "/.config";

// The error_code overload turns a missing or unreadable path into false instead of an exception.
bool IsFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// A data/ counts when it holds the game's picture and sound folders: many
// people keep an unrelated data/ in their home folder, where the menu
// starts the game.
bool IsGameData(const fs::path& data) {
    for (const char* sub : {"image", "se"})
        if (!IsFolder(data / sub)) return false;
    return true;
}

// Follows the kernel's link to the running binary, so a start through PATH or a symlink still
// gives the real folder. Empty on failure, which makes ResolveHomeFolder skip both candidates
// built on it.
std::string ExeFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

// XDG_DATA_HOME counts only when it is an absolute path; otherwise the
// default under the user's home.
fs::path XdgDataHome(const HomeLayout& layout) {
    // A variable that is set but empty is not absolute either, so it falls through to the default.
    if (layout.hasXdgDataHome && fs::path(layout.xdgDataHome).is_absolute()) return layout.xdgDataHome;
    return fs::path(layout.userHome) / kXdgDefaultFromHome;
}

int NoDataFound(const HomeFolders& folders) {
    TellRefusal(("torvel: no game data found (looked in: " + folders.lookedIn +
                 "); build it with ./run.sh, or install the game")
                    .c_str());
    return kExitCannotStart;
}

}  // namespace

std::string UserHome() {
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset and the password database is asked instead.
    if (home && *home) return home;
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

std::string ConfigFolder() {
    // The XDG rule: a relative XDG_CONFIG_HOME is ignored.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const std::string home = UserHome();
        if (home.empty()) return "";
        base = home + kXdgConfigDefaultFromHome;
    }
    return base + "/" + kGameFolderName;
}

HomeLayout ThisProcessLayout() {
    HomeLayout layout;
    std::error_code ec;
    layout.startFolder = fs::current_path(ec).string();
    layout.exeFolder = ExeFolder();
    const char* xdg = std::getenv("XDG_DATA_HOME");
    layout.hasXdgDataHome = xdg != nullptr;
    layout.xdgDataHome = xdg ? xdg : "";
    layout.userHome = UserHome();
    return layout;
}

HomeFolders ResolveHomeFolder(const HomeLayout& layout) {
    HomeFolders out;
    const fs::path start = layout.startFolder;
    // The order is the priority: the start folder, beside the executable, then the installed
    // prefix. With exeFolder /usr/bin the last one is /usr/bin/../share/torvel/data, normalised to
    // /usr/share/torvel/data.
    const fs::path candidates[] = {
        start / kDataFolderName,
        layout.exeFolder.empty() ? fs::path() : fs::path(layout.exeFolder) / kDataFolderName,
        layout.exeFolder.empty() ? fs::path() : (fs::path(layout.exeFolder) / kInstalledDataFromExe).lexically_normal(),
    };
    // Index of the installed entry in candidates; it must follow any reordering of that array.
    constexpr size_t kInstalled = 2;
    for (size_t i = 0; i < std::size(candidates); ++i) {
        const fs::path& data = candidates[i];
        if (data.empty()) continue;
        if (IsGameData(data)) {
            out.kind = i == kInstalled ? HomeKind::Installed : HomeKind::Portable;
            out.data = data.string();
            // An installed game with userHome /home/player and no XDG_DATA_HOME gets
            // /home/player/.local/share/torvel. A portable one gets the folder that contains its
            // data/.
            out.home = i == kInstalled ? (XdgDataHome(layout) / kGameFolderName).string() : data.parent_path().string();
            return out;
        }
        // Started from the executable's own folder, the first two candidates are the same path,
        // which the message should name once.
        if (i == 0 || data != candidates[0]) out.lookedIn += (out.lookedIn.empty() ? "" : ", ") + data.string();
    }
    // Nothing matched: kind is still the default NoData, home and data are empty, and lookedIn
    // lists what was tried.
    return out;
}

bool MakeHomeFolder(const HomeFolders& folders, std::string& error) {
    // A portable home contains the data folder just found, so it already exists.
    if (folders.kind != HomeKind::Installed) return true;
    std::error_code ec;
    const fs::path home = folders.home;
    fs::create_directories(home, ec);
    if (!ec) fs::create_directory(home / kScreenshotFolder, ec);
    // Catches a plain file that already has the screenshot folder's name, even if create_directory
    // reported no error for it.
    if (!ec && !IsFolder(home / kScreenshotFolder)) ec = std::make_error_code(std::errc::not_a_directory);
    if (ec) {
        error = "cannot make the home folder " + home.string() + ": " + ec.message() +
                "; set XDG_DATA_HOME to a folder you can write";
        return false;
    }
    return true;
}

int EnterHomeFolder(bool keepWorkingFolder) {
    const HomeFolders folders = ResolveHomeFolder(ThisProcessLayout());
    if (folders.kind == HomeKind::NoData) return NoDataFound(folders);
    // The process stays where it was started and no folder is created; the kit just gets the data
    // path.
    if (keepWorkingFolder) {
        KitSetDataFolder(folders.data.c_str());
        return 0;
    }
    std::string error;
    std::error_code ec;
    // The folder has to exist before the process can enter it below.
    if (!MakeHomeFolder(folders, error)) {
        TellRefusal(("torvel: " + error).c_str());
        return kExitCannotStart;
    }
    fs::current_path(folders.home, ec);
    if (ec) {
        TellRefusal(("torvel: cannot enter the home folder " + folders.home + ": " + ec.message()).c_str());
        return kExitCannotStart;
    }
    // A portable game reads data/ of its home folder, as the relative names say.
    if (folders.kind == HomeKind::Installed) KitSetDataFolder(folders.data.c_str());
    return 0;
}

int PrintWhere() {
    const HomeFolders folders = ResolveHomeFolder(ThisProcessLayout());
    if (folders.kind == HomeKind::NoData) return NoDataFound(folders);
    // Resolving creates nothing, so the paths printed for an installed game may not exist yet.
    const fs::path home = folders.home;
    std::printf("home folder:       %s\n", folders.home.c_str());
    std::printf("data folder:       %s\n", folders.data.c_str());
    std::printf("record file:       %s\n", (home / kRecordFileName).c_str());
    std::printf("screenshot folder: %s\n", (home / kScreenshotFolder).c_str());
    std::printf("settings file:     %s\n", SettingsFilePath().c_str());
    return 0;
}
