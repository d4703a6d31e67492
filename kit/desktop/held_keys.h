// The game's keys as the player's inputs hold them, whatever those inputs
// are (a keyboard, a pad's buttons or stick, a touch layer): a key is down
// while any input holds it, a tap between two frames counts for the next
// frame, keys held over a hold stay ignored until let go, and the window's
// own requests (a captured press for the controls page, the fullscreen
// toggle, wheel notches) wait here to be taken. Shared by the desktop
// window's input and the page's; each feeds it from its own events.
#pragma once

class HeldKeys {
public:
    static constexpr int kCodes = 258;   // the game's keys and the wheel codes
    static constexpr int kSources = 10;  // more than any input has

    // Starts a frame: taps seen by the last frame are forgotten.
    void beginFrame();
    // A physical input going down or up; slot remembers the code it pressed
    // (-1 while up), so a key let go after a rebinding or a hold releases
    // what it pressed. A repeat, or a release of nothing held, is no change.
    void input(int& slot, int code, bool down, int source);
    // Held now, or pressed since the last beginFrame.
    bool keyDown(int code) const;
    // Keys held when the game resumes from a hold count as up until they are
    // let go, so the key that closed the pause menu does not reach the game.
    void ignoreHeld();
    // Every key up and none ignored (the inputs' slots are their owners').
    void releaseAll();

    void addWheel(double notches) { wheel_ += notches; }
    double takeWheel();
    void askFullscreenToggle() { fullscreenToggle_ = true; }
    // True once after it was asked.
    bool takeFullscreenToggle();

    // While capturing, the next press (but the pause keys) is kept for
    // takeCaptured instead of reaching the game.
    void setCapturing(bool on);
    bool capturing() const { return capturing_; }
    void captureKey(int scancode) { capturedKey_ = scancode; }
    void capturePad(int padInput) { capturedPad_ = padInput; }
    // The captured press: a scancode or a pad input (the other -1). False
    // while none came.
    bool takeCaptured(int& scancode, int& padInput);

private:
    void press(int code, bool down, int source);

    int held_[kSources][kCodes] = {};
    bool tapped_[kCodes] = {};
    bool ignored_[kCodes] = {};
    double wheel_ = 0;
    bool fullscreenToggle_ = false;
    bool capturing_ = false;
    int capturedKey_ = -1;
    int capturedPad_ = -1;
};
