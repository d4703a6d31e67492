// The page's input as the game reads it: the browser's keys (as USB usage
// codes, the numbers the bindings use), standard-layout gamepads and the
// touch layer folded into the game's key codes through the player's
// bindings, held by the same rules as the desktop window's (HeldKeys), the
// menu keys fixed while the pause menu is open.
#pragma once

#include "kit/desktop/bindings.h"
#include "kit/desktop/held_keys.h"
#include "kit/kit.h"

constexpr int kWebPads = 4;
constexpr int kWebPadButtons = 15;  // the standard controller's, as SDL numbers them
constexpr int kWebPadAxes = 6;
constexpr int kWebScancodes = 512;
// A stick or trigger counts as pressed beyond a quarter of its travel.
constexpr double kWebStickDeadZone = 0.25;

class WebInput {
public:
    WebInput();
    void beginFrame() { keys_.beginFrame(); }
    void key(int scancode, bool down, bool repeat);
    void padButton(int pad, int button, bool down);
    void padAxis(int pad, int axis, double value);  // -1 .. 1
    void padGone(int pad);
    // The touch layer holds game keys themselves, whatever is bound.
    void touch(int code, bool down);
    void wheel(double notches) { keys_.addWheel(notches); }
    // The page lost the keyboard: keys let go elsewhere never come back up.
    void releaseAll();

    bool keyDown(int code) const { return keys_.keyDown(code); }
    double takeWheel() { return keys_.takeWheel(); }
    bool takeFullscreenToggle() { return keys_.takeFullscreenToggle(); }
    void ignoreHeldKeys() { keys_.ignoreHeld(); }
    void setBindings(const Bindings& bindings) { bindings_ = bindings; }
    void setMenuKeys(bool on) { menuKeys_ = on; }
    void setCapturing(bool on) { keys_.setCapturing(on); }
    bool takeCaptured(int& scancode, int& padInput) { return keys_.takeCaptured(scancode, padInput); }

private:
    // Sources: the keyboard, the touch layer, each pad's buttons (2 + pad)
    // and sticks (2 + kWebPads + pad).
    static constexpr int kKeyboard = 0;
    static constexpr int kTouch = 1;
    void input(int& slot, int code, bool down, int source) { keys_.input(slot, code, down, source); }
    int keyCode(int scancode) const;
    int buttonCode(int button) const;

    HeldKeys keys_;
    int keyPressed_[kWebScancodes];
    int touchPressed_[HeldKeys::kCodes];
    int buttonPressed_[kWebPads][kWebPadButtons];
    int axisPressed_[kWebPads][2 * kWebPadAxes];
    Bindings bindings_;
    bool menuKeys_ = false;
};
