#include "kit/backends/sdl/sdl_gamepads.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* kControllerFile = "torvel/gamecontrollerdb.txt";
// The community's whole mappings file is well under 1 MB.
constexpr off_t kLargestMappingsFile = 16 << 20;

std::string ConfigFolder() {
    const char* xdg = getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg == '/') return xdg;
    const char* home = getenv("HOME");
    return home && *home ? std::string(home) + "/.config" : std::string();
}

// Read here, without blocking and only from a regular file, so that a named
// pipe in its place cannot freeze the window.
void AddMappingsFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;  // none, or unreadable: SDL's own mappings serve
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kLargestMappingsFile) {
        ::close(fd);
        fprintf(stderr, "torvel: %s is not a regular file of gamepad mappings; it is ignored\n", path.c_str());
        return;
    }
    std::vector<char> text(size_t(st.st_size));
    size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    ::close(fd);
    if (got > 0) SDL_GameControllerAddMappingsFromRW(SDL_RWFromConstMem(text.data(), int(got)), 1);
}

}  // namespace

void SdlGamepads::open() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
    up_ = true;
    // SDL reads SDL_GAMECONTROLLERCONFIG itself; the player's own file
    // adds to it. Pads already plugged in arrive as "added" events.
    const std::string folder = ConfigFolder();
    if (!folder.empty()) {
        const std::string path = folder + "/" + kControllerFile;
        AddMappingsFile(path);
    }
}

void SdlGamepads::close() {
    for (SDL_GameController*& pad : pads_) {
        if (pad) SDL_GameControllerClose(pad);
        pad = nullptr;
    }
    if (up_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    up_ = false;
}

void SdlGamepads::added(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    for (SDL_GameController*& pad : pads_)
        if (!pad) {
            pad = SDL_GameControllerOpen(deviceIndex);
            return;
        }
}

void SdlGamepads::removed(SDL_JoystickID id) {
    for (SDL_GameController*& pad : pads_)
        if (pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) {
            SDL_GameControllerClose(pad);
            pad = nullptr;
        }
}
