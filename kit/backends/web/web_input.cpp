/*
 * Folds key, pad and touch events into one set of held game codes. Each physical input has a slot,
 * negative while it presses nothing, which goes to HeldKeys with the code looked up for the event
 * and a source number. While a binding is being captured, a fresh key or pad press goes to the
 * capture instead and its slot stays unset.
 */
#include "kit/backends/web/web_input.h"

namespace {

// Keys that work the pause menu whatever is bound to them (USB usage codes).
struct MenuInput {
    int input;
    int code;
};
constexpr MenuInput kMenuKeys[] = {{82, KEY_UP}, {81, KEY_DOWN}, {80, KEY_LEFT}, {79, KEY_RIGHT},
                                   {40, KEY_RETURN}, {88, KEY_RETURN}};
// The standard controller's D-pad and A, as SDL numbers its buttons.
constexpr MenuInput kMenuButtons[] = {{11, KEY_UP}, {12, KEY_DOWN}, {13, KEY_LEFT}, {14, KEY_RIGHT}, {0, KEY_RETURN}};
constexpr int kF11 = 68;

template <typename T, int N>
void Unset(T (&slots)[N]) {
    for (T& s : slots) s = -1;
}

}  // namespace

// Slots can't start at 0: the capture checks read only a negative slot as up.
WebInput::WebInput() {
    Unset(keyPressed_);
    Unset(touchPressed_);
    for (auto& pad : buttonPressed_) Unset(pad);
    for (auto& pad : axisPressed_) Unset(pad);
}

// The fixed menu keys win over the bindings: with the menu open, 82 gives KEY_UP whatever it is
// bound to.
int WebInput::keyCode(int scancode) const {
    if (menuKeys_)
        for (const MenuInput& k : kMenuKeys)
            if (k.input == scancode) return k.code;
    return CodeForScancode(bindings_, scancode);
}

int WebInput::buttonCode(int button) const {
    if (menuKeys_)
        for (const MenuInput& b : kMenuButtons)
            if (b.input == button) return b.code;
    return CodeForPadInput(bindings_, PadButton(button));
}

void WebInput::key(int scancode, bool down, bool repeat) {
    if (scancode < 0 || scancode >= kWebScancodes) return;
    // Tested before the capture, so F11 can't be captured as a binding.
    if (down && !repeat && scancode == kF11) {
        keys_.askFullscreenToggle();
        return;
    }
    // A key already down when capturing began has its slot set and passes on. Repeats of a
    // captured key are swallowed.
    if (down && keys_.capturing() && scancode != kEscapeScancode && keyPressed_[scancode] < 0) {
        if (!repeat) keys_.captureKey(scancode);
        return;
    }
    input(keyPressed_[scancode], keyCode(scancode), down, kKeyboard);
}

void WebInput::padButton(int pad, int button, bool down) {
    if (pad < 0 || pad >= kWebPads || button < 0 || button >= kWebPadButtons) return;
    int& slot = buttonPressed_[pad][button];
    if (down && keys_.capturing() && button != kStartButton && slot < 0) {
        keys_.capturePad(PadButton(button));
        return;
    }
    // Pads 0 to 3 are sources 2 to 5 here, and 6 to 9 for their sticks.
    input(slot, buttonCode(button), down, 2 + pad);
}

// Each axis presses at most one of its two directions.
void WebInput::padAxis(int pad, int axis, double value) {
    if (pad < 0 || pad >= kWebPads || axis < 0 || axis >= kWebPadAxes) return;
    // Both directions are updated on every event, so a jump from -1 to 1 lets go of the negative
    // side before pressing the positive.
    for (const bool positive : {false, true}) {
        const bool down = positive ? value > kWebStickDeadZone : value < -kWebStickDeadZone;
        const int in = PadAxis(axis, positive);
        int& slot = axisPressed_[pad][in - kPadAxisBase];
        if (down && slot < 0 && keys_.capturing()) {
            keys_.capturePad(in);
            // Not a return: the other direction may still need its release.
            continue;
        }
        input(slot, CodeForPadInput(bindings_, in), down, 2 + kWebPads + pad);
    }
}

void WebInput::padGone(int pad) {
    if (pad < 0 || pad >= kWebPads) return;
    for (int& slot : buttonPressed_[pad]) input(slot, -1, false, 2 + pad);
    for (int& slot : axisPressed_[pad]) input(slot, -1, false, 2 + kWebPads + pad);
}

void WebInput::touch(int code, bool down) {
    if (code < 0 || code >= HeldKeys::kCodes) return;
    input(touchPressed_[code], code, down, kTouch);
}

// A slot left set would make the next press look already held to the capture checks.
void WebInput::releaseAll() {
    keys_.releaseAll();
    Unset(keyPressed_);
    Unset(touchPressed_);
    for (auto& pad : buttonPressed_) Unset(pad);
    for (auto& pad : axisPressed_) Unset(pad);
}
