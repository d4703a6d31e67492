// The window's input as the game reads it: keyboard and gamepads folded into
// the game's key codes, taps between two frames kept for the next frame,
// wheel notches (mouse wheel and gamepad shoulders), and the window's own
// keys (pause, fullscreen). Fed SDL events one by one, so tests can drive it
// with synthetic ones.
#pragma once

#include <SDL.h>

#include "kit/kit.h"

// Gamepad sticks count as pressed beyond a quarter of their travel.
constexpr int kStickDeadZone = 32767 / 4;
constexpr int kMaxGamepads = 4;

class SdlInput {
public:
    // Starts a frame: taps seen by the last frame are forgotten.
    void beginFrame();
    void handle(const SDL_Event& e);
    // Held now, or pressed since the last beginFrame.
    bool keyDown(int code) const;
    double takeWheel();
    // True once after F11 or Alt+Enter.
    bool takeFullscreenToggle();
    // Keys held when the game resumes from a hold count as up until they are
    // let go, so the key that closed the pause menu does not reach the game.
    void ignoreHeldKeys();
    void releaseAll();

private:
    static constexpr int kCodes = 256;
    void press(int code, bool down, int source);
    void setAxis(int pad, int axis, int value);
    int padSlot(SDL_JoystickID id, bool add);

    // Sources that may hold a key: the keyboard and each gamepad's buttons
    // and stick; a key is down while any holds it.
    static constexpr int kSources = 1 + 2 * kMaxGamepads;
    bool held_[kSources][kCodes] = {};
    bool tapped_[kCodes] = {};
    bool ignored_[kCodes] = {};
    SDL_JoystickID pads_[kMaxGamepads] = {-1, -1, -1, -1};
    double wheel_ = 0;
    bool fullscreenToggle_ = false;
};

// The game's key code for a keyboard scancode, or -1.
int KeyCodeForScancode(SDL_Scancode scancode);
