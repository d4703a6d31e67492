#include "kit/backends/sdl/sdl_gamepads.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

constexpr const char* kControllerFile = "torvel/gamecontrollerdb.txt";

std::string ConfigFolder() {
    const char* xdg = getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg == '/') return xdg;
    const char* home = getenv("HOME");
    return home && *home ? std::string(home) + "/.config" : std::string();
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
        if (access(path.c_str(), R_OK) == 0) SDL_GameControllerAddMappingsFromFile(path.c_str());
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
