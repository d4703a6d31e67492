// The gamepads plugged in: opened as they arrive (those present at the
// start arrive as events too) and closed as they go, with the player's own
// mapping file added to SDL's. Their buttons and sticks reach the game
// through SdlInput.
#pragma once

#include <SDL.h>

#include "kit/backends/sdl/sdl_input.h"

class SdlGamepads {
public:
    void open();
    void close();
    void added(int deviceIndex);
    void removed(SDL_JoystickID id);

private:
    SDL_GameController* pads_[kMaxGamepads] = {};
    bool up_ = false;
};
