#include "kit/backends/sdl/sdl_input_names.h"

#include <SDL.h>

#include <cstring>
#include <string>

// The bindings table numbers keys and pad inputs as SDL does.
static_assert(kEscapeScancode == SDL_SCANCODE_ESCAPE, "Esc");
static_assert(kStartButton == SDL_CONTROLLER_BUTTON_START, "Start");

namespace {

int ScancodeFromName(const char* name) {
    const SDL_Scancode sc = SDL_GetScancodeFromName(name);
    return sc == SDL_SCANCODE_UNKNOWN ? -1 : int(sc);
}

const char* ScancodeName(int scancode) {
    if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES) return "";
    return SDL_GetScancodeName(SDL_Scancode(scancode));
}

// SDL's keycode names need the video subsystem for the layout; without it
// the key is shown by its scancode name.
const char* KeyLabel(int scancode) {
    if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES) return "";
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        const SDL_Keycode key = SDL_GetKeyFromScancode(SDL_Scancode(scancode));
        const char* name = key == SDLK_UNKNOWN ? "" : SDL_GetKeyName(key);
        if (*name) return name;
    }
    return ScancodeName(scancode);
}

int PadFromName(const char* name) {
    if (name[0] == '-' || name[0] == '+') {
        const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(name + 1);
        if (axis == SDL_CONTROLLER_AXIS_INVALID) return -1;
        return PadAxis(axis, name[0] == '+');
    }
    const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name);
    return button == SDL_CONTROLLER_BUTTON_INVALID ? -1 : PadButton(button);
}

const char* PadName(int input) {
    if (input < 0) return "";
    if (!IsPadAxis(input)) {
        const char* n = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(input));
        return n ? n : "";
    }
    const char* n = SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(PadAxisOf(input)));
    if (!n) return "";
    // One buffer per input: the names stay valid, as SDL's do.
    static std::string signed_[SDL_CONTROLLER_AXIS_MAX * 2];
    std::string& out = signed_[input - kPadAxisBase];
    out = std::string(PadAxisPositive(input) ? "+" : "-") + n;
    return out.c_str();
}

constexpr InputNames kNames = {ScancodeFromName, ScancodeName, KeyLabel, PadFromName, PadName};

}  // namespace

const InputNames& SdlInputNames() { return kNames; }
