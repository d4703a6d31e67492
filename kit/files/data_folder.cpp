#include "kit/files/data_folder.h"

#include <cstdlib>
#include <cstring>

#include "kit/kit.h"

namespace {

constexpr const char kDataPrefix[] = "data/";
constexpr size_t kDataPrefixLength = sizeof kDataPrefix - 1;

// Where the game is installed: set once by the shell before the first
// KitInit, and kept for the process, as every session reads the same files.
std::string g_dataFolder;

}  // namespace

void KitSetDataFolder(const char* folder) { g_dataFolder = folder ? folder : ""; }

std::string KitDataPath(const char* path) {
    if (g_dataFolder.empty() || std::strncmp(path, kDataPrefix, kDataPrefixLength) != 0) return path;
    return g_dataFolder + "/" + (path + kDataPrefixLength);
}

void KitSetAppId(const char* appId) {
    // Names the window after the desktop entry, so a desktop shell shows
    // the entry's name and icon for it; a value the player set wins.
    setenv("SDL_VIDEO_X11_WMCLASS", appId, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", appId, 0);
}
