// The game's folders on Windows. The game's data/ lies beside torvel.exe
// (the unpacked zip); the player's files (records, screenshots, settings,
// replays) go to %APPDATA%\torvel, made on the first start, unless a
// portable.txt beside the exe keeps them all in the exe's folder (a USB
// stick). A data/ in the folder the game was started in, with none beside
// the exe, is a development tree: the game keeps everything there, as the
// Linux game does. Paths are UTF-8 throughout, made from Windows' wide ones.
#include "shell/home_folder.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "game/game.h"
#include "kit/kit.h"
#include "shell/command_line.h"
#include "shell/settings_file.h"
#include "shell/start_refusal.h"
#include "windows/platform/wide_path.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kDataFolderName = "data";
// Beside the exe, this file makes the game keep its files there.
constexpr const char* kPortableMark = "portable.txt";

bool IsFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool IsGameData(const fs::path& data) {
    for (const char* sub : {"image", "se"})
        if (!IsFolder(data / sub)) return false;
    return true;
}

std::string ExeFolder() {
    std::wstring exe(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, exe.data(), DWORD(exe.size()));
    if (n == 0 || n >= exe.size()) return std::string();
    exe.resize(n);
    return fs::path(exe).parent_path().u8string();
}

std::string EnvironmentFolder(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    return value && *value ? Utf8(value) : std::string();
}

bool PortableBesideExe(const std::string& exeFolder) {
    std::error_code ec;
    return !exeFolder.empty() && fs::is_regular_file(fs::u8path(exeFolder) / kPortableMark, ec);
}

int NoDataFound(const HomeFolders& folders) {
    TellRefusal(("torvel: no game data found (looked in: " + folders.lookedIn +
                 "); unpack the whole zip, data folder and all")
                    .c_str());
    return kExitCannotStart;
}

}  // namespace

std::string UserHome() { return EnvironmentFolder(L"USERPROFILE"); }

std::string ConfigFolder() {
    const std::string exe = ExeFolder();
    if (PortableBesideExe(exe)) return exe;
    const std::string appData = EnvironmentFolder(L"APPDATA");
    return appData.empty() ? "" : (fs::u8path(appData) / kGameFolderName).u8string();
}

// On Windows the data home is %APPDATA%, carried in the XDG field.
HomeLayout ThisProcessLayout() {
    HomeLayout layout;
    std::error_code ec;
    layout.startFolder = fs::current_path(ec).u8string();
    layout.exeFolder = ExeFolder();
    layout.xdgDataHome = EnvironmentFolder(L"APPDATA");
    layout.hasXdgDataHome = !layout.xdgDataHome.empty();
    layout.userHome = UserHome();
    return layout;
}

HomeFolders ResolveHomeFolder(const HomeLayout& layout) {
    HomeFolders out;
    if (!layout.exeFolder.empty()) {
        const fs::path exe = fs::u8path(layout.exeFolder);
        if (IsGameData(exe / kDataFolderName)) {
            out.data = (exe / kDataFolderName).u8string();
            if (PortableBesideExe(layout.exeFolder)) {
                out.kind = HomeKind::Portable;
                out.home = layout.exeFolder;
            } else if (layout.hasXdgDataHome) {
                out.kind = HomeKind::Installed;
                out.home = (fs::u8path(layout.xdgDataHome) / kGameFolderName).u8string();
            } else {
                out.lookedIn = "%APPDATA% is not set";
                return out;
            }
            return out;
        }
        out.lookedIn = (exe / kDataFolderName).u8string();
    }
    const fs::path start = fs::u8path(layout.startFolder) / kDataFolderName;
    if (IsGameData(start)) {
        out.kind = HomeKind::Portable;
        out.data = start.u8string();
        out.home = layout.startFolder;
        return out;
    }
    if (layout.startFolder != layout.exeFolder)
        out.lookedIn += (out.lookedIn.empty() ? "" : ", ") + start.u8string();
    return out;
}

bool MakeHomeFolder(const HomeFolders& folders, std::string& error) {
    if (folders.kind != HomeKind::Installed) return true;
    std::error_code ec;
    const fs::path home = fs::u8path(folders.home);
    fs::create_directories(home, ec);
    if (!ec) fs::create_directory(home / fs::u8path(kScreenshotFolder), ec);
    if (!ec && !IsFolder(home / fs::u8path(kScreenshotFolder))) ec = std::make_error_code(std::errc::not_a_directory);
    if (ec) {
        error = "cannot make the home folder " + folders.home + ": " + ec.message() +
                "; put a portable.txt beside torvel.exe to keep the game's files there";
        return false;
    }
    return true;
}

int EnterHomeFolder(bool keepWorkingFolder) {
    const HomeFolders folders = ResolveHomeFolder(ThisProcessLayout());
    if (folders.kind == HomeKind::NoData) return NoDataFound(folders);
    // The data is named by its full path: the working folder is the home.
    KitSetDataFolder(folders.data.c_str());
    if (keepWorkingFolder) return 0;
    std::string error;
    std::error_code ec;
    if (!MakeHomeFolder(folders, error)) {
        TellRefusal(("torvel: " + error).c_str());
        return kExitCannotStart;
    }
    fs::current_path(fs::u8path(folders.home), ec);
    if (ec) {
        TellRefusal(("torvel: cannot enter the home folder " + folders.home + ": " + ec.message()).c_str());
        return kExitCannotStart;
    }
    return 0;
}

int PrintWhere() {
    const HomeFolders folders = ResolveHomeFolder(ThisProcessLayout());
    if (folders.kind == HomeKind::NoData) return NoDataFound(folders);
    const fs::path home = fs::u8path(folders.home);
    std::printf("home folder:       %s\n", folders.home.c_str());
    std::printf("data folder:       %s\n", folders.data.c_str());
    std::printf("record file:       %s\n", (home / fs::u8path(kRecordFileName)).u8string().c_str());
    std::printf("screenshot folder: %s\n", (home / fs::u8path(kScreenshotFolder)).u8string().c_str());
    std::printf("settings file:     %s\n", SettingsFilePath().c_str());
    return 0;
}
