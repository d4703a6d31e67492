// The window's input as the game reads it: keyboard and gamepads folded into
// the game's key codes through the player's bindings, taps between two
// frames kept for the next frame, wheel notches (mouse wheel and bound
// inputs such as the gamepad shoulders), and the window's own keys (pause,
// fullscreen). Fed SDL events one by one, so tests can drive it with
// synthetic ones.
#pragma once

#include <SDL.h>

#include "kit/desktop/bindings.h"
#include "kit/kit.h"

// Gamepad sticks count as pressed beyond a quarter of their travel.
constexpr int kStickDeadZone = 32767 / 4;
constexpr int kMaxGamepads = 4;

class SdlInput {
public:
    SdlInput() { readySlots(); }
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

    // Inputs pressed from now on hold what these bindings say.
    void setBindings(const Bindings& bindings) { bindings_ = bindings; }
    // While the pause menu is open the arrows, RETURN and the D-pad work it
    // whatever they are bound to.
    void setMenuKeys(bool on) { menuKeys_ = on; }
    // While capturing, the next key or pad press (but Esc and Start, which
    // still pause) is kept for takeCaptured instead of reaching the game.
    void setCapturing(bool on);
    // The captured press: a scancode or a pad input (the other -1). False
    // while none came.
    bool takeCaptured(int& scancode, int& padInput);

private:
    static constexpr int kCodes = 258;  // the game's keys and the wheel codes
    static constexpr int kAxisInputs = 2 * SDL_CONTROLLER_AXIS_MAX;
    void press(int code, bool down, int source);
    // A physical input going down or up; slot remembers the code it pressed.
    void input(int& slot, int code, bool down, int source);
    void setAxis(int pad, int axis, int value);
    int padSlot(SDL_JoystickID id, bool add);
    int keyCode(SDL_Scancode sc) const;
    int buttonCode(int button) const;

    // Sources that may hold a key: the keyboard and each gamepad's buttons
    // and stick; a key is down while any input of any source holds it.
    static constexpr int kSources = 1 + 2 * kMaxGamepads;
    int held_[kSources][kCodes] = {};
    bool tapped_[kCodes] = {};
    bool ignored_[kCodes] = {};
    // The code each physical input pressed while it is down, else -1: a key
    // let go after a rebinding or a hold releases what it pressed.
    int keyPressed_[SDL_NUM_SCANCODES];
    int buttonPressed_[kMaxGamepads][SDL_CONTROLLER_BUTTON_MAX];
    int axisPressed_[kMaxGamepads][kAxisInputs];
    bool slotsReady_ = false;
    void readySlots();
    SDL_JoystickID pads_[kMaxGamepads] = {-1, -1, -1, -1};
    double wheel_ = 0;
    bool fullscreenToggle_ = false;
    Bindings bindings_;
    bool menuKeys_ = false;
    bool capturing_ = false;
    int capturedKey_ = -1;
    int capturedPad_ = -1;
};
