// The page's input as the game reads it: the browser's keys (as USB usage
// codes, the numbers the bindings use), standard-layout gamepads and the
// touch layer folded into the game's key codes through the player's
// bindings, with the same rules as the desktop window: taps between two
// frames kept for the next frame, keys held over a hold ignored until let
// go, the menu keys fixed while the pause menu is open.
#pragma once

#include "kit/desktop/bindings.h"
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
    void beginFrame();
    void key(int scancode, bool down, bool repeat);
    void padButton(int pad, int button, bool down);
    void padAxis(int pad, int axis, double value);  // -1 .. 1
    void padGone(int pad);
    // The touch layer holds game keys themselves, whatever is bound.
    void touch(int code, bool down);
    void wheel(double notches) { wheel_ += notches; }
    // The page lost the keyboard: keys let go elsewhere never come back up.
    void releaseAll();

    bool keyDown(int code) const;
    double takeWheel();
    bool takeFullscreenToggle();
    void ignoreHeldKeys();
    void setBindings(const Bindings& bindings) { bindings_ = bindings; }
    void setMenuKeys(bool on) { menuKeys_ = on; }
    void setCapturing(bool on);
    bool takeCaptured(int& scancode, int& padInput);

private:
    static constexpr int kCodes = 258;  // the game's keys and the wheel codes
    static constexpr int kKeyboard = 0;
    static constexpr int kTouch = 1;
    static constexpr int kSources = 2 + 2 * kWebPads;
    void press(int code, bool down, int source);
    void input(int& slot, int code, bool down, int source);
    int keyCode(int scancode) const;
    int buttonCode(int button) const;

    int held_[kSources][kCodes] = {};
    bool tapped_[kCodes] = {};
    bool ignored_[kCodes] = {};
    int keyPressed_[kWebScancodes];
    int touchPressed_[kCodes];
    int buttonPressed_[kWebPads][kWebPadButtons];
    int axisPressed_[kWebPads][2 * kWebPadAxes];
    double wheel_ = 0;
    bool fullscreenToggle_ = false;
    Bindings bindings_;
    bool menuKeys_ = false;
    bool capturing_ = false;
    int capturedKey_ = -1;
    int capturedPad_ = -1;
};
