// The window's input as the game reads it: keyboard and gamepads folded into
// the game's key codes through the player's bindings (held as HeldKeys
// says), wheel notches (mouse wheel and bound inputs such as the gamepad
// shoulders), and the window's own keys (pause, fullscreen). Fed SDL events
// one by one, so tests can drive it with synthetic ones.
#pragma once

#include <SDL.h>

#include "kit/desktop/bindings.h"
#include "kit/desktop/held_keys.h"
#include "kit/kit.h"

// Gamepad sticks count as pressed beyond a quarter of their travel.
constexpr int kStickDeadZone = 32767 / 4;
constexpr int kMaxGamepads = 4;

class SdlInput {
public:
    SdlInput() { readySlots(); }
    // Starts a frame: taps seen by the last frame are forgotten.
    void beginFrame() { keys_.beginFrame(); }
    void handle(const SDL_Event& e);
    // Held now, or pressed since the last beginFrame.
    bool keyDown(int code) const { return keys_.keyDown(code); }
    double takeWheel() { return keys_.takeWheel(); }
    // True once after F11 or Alt+Enter.
    bool takeFullscreenToggle() { return keys_.takeFullscreenToggle(); }
    // Keys held when the game resumes from a hold count as up until they are
    // let go, so the key that closed the pause menu does not reach the game.
    void ignoreHeldKeys() { keys_.ignoreHeld(); }
    void releaseAll();

    // Inputs pressed from now on hold what these bindings say.
    void setBindings(const Bindings& bindings) { bindings_ = bindings; }
    // While the pause menu is open the arrows, RETURN and the D-pad work it
    // whatever they are bound to.
    void setMenuKeys(bool on) { menuKeys_ = on; }
    // While capturing, the next key or pad press (but Esc and Start, which
    // still pause) is kept for takeCaptured instead of reaching the game.
    void setCapturing(bool on) { keys_.setCapturing(on); }
    // The captured press: a scancode or a pad input (the other -1). False
    // while none came.
    bool takeCaptured(int& scancode, int& padInput) { return keys_.takeCaptured(scancode, padInput); }

private:
    static constexpr int kAxisInputs = 2 * SDL_CONTROLLER_AXIS_MAX;
    void input(int& slot, int code, bool down, int source) { keys_.input(slot, code, down, source); }
    void setAxis(int pad, int axis, int value);
    int padSlot(SDL_JoystickID id, bool add);
    int keyCode(SDL_Scancode sc) const;
    int buttonCode(int button) const;

    // Sources that may hold a key: the keyboard (0), each gamepad's buttons
    // (1 + pad) and stick (1 + kMaxGamepads + pad).
    HeldKeys keys_;
    // The code each physical input pressed while it is down, else -1.
    int keyPressed_[SDL_NUM_SCANCODES];
    int buttonPressed_[kMaxGamepads][SDL_CONTROLLER_BUTTON_MAX];
    int axisPressed_[kMaxGamepads][kAxisInputs];
    bool slotsReady_ = false;
    void readySlots();
    SDL_JoystickID pads_[kMaxGamepads] = {-1, -1, -1, -1};
    Bindings bindings_;
    bool menuKeys_ = false;
};
