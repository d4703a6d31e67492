// The game's home folder: its working folder, where the record file and the
// screenshot folder live, and the data folder its pictures and sounds come
// from. A portable game (data/ in the folder it was started in, or beside
// the executable) keeps everything in that folder; an installed game reads
// the shared data of its prefix and keeps the player's files in
// $XDG_DATA_HOME/torvel.
#pragma once

#include <string>

// The desktop entry, metainfo and icons are named after this id.
constexpr const char* kAppId = TORVEL_APP_ID;
// The game's own folder in the user's data and config homes.
constexpr const char* kGameFolderName = "torvel";

enum class HomeKind { Portable, Installed, NoData };

// What the resolution looks at; ThisProcessLayout fills it for the running
// game, tests build their own.
struct HomeLayout {
    std::string startFolder;  // absolute
    std::string exeFolder;    // absolute; empty when unknown
    bool hasXdgDataHome = false;
    std::string xdgDataHome;
    std::string userHome;  // $HOME, or the password database's entry
};

struct HomeFolders {
    HomeKind kind = HomeKind::NoData;
    std::string home;      // absolute
    std::string data;      // absolute
    std::string lookedIn;  // the data folders tried, for the message when none is there
};

HomeLayout ThisProcessLayout();
// $HOME, or the password database's entry; "" when neither says.
std::string UserHome();
// Where the player's settings are kept: $XDG_CONFIG_HOME/torvel, else
// ~/.config/torvel; "" when there is no home to say.
std::string ConfigFolder();
// Checks the folders only; creates nothing.
HomeFolders ResolveHomeFolder(const HomeLayout& layout);
// Creates an installed home folder and its screenshot folder when missing;
// false with the reason.
bool MakeHomeFolder(const HomeFolders& folders, std::string& error);

// For main: resolves the folders of this process, makes the home folder the
// working folder (unless keepWorkingFolder, for replays run in a copy of a
// player's folder) and tells the kit where the data is. 0 to go on, else
// the exit code, with its one-line message printed.
int EnterHomeFolder(bool keepWorkingFolder);
// torvel --where: the home folder, data folder, record file and screenshot
// folder, one per line. Exit code as EnterHomeFolder.
int PrintWhere();
