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
constexpr double kNotchesPerPress = 1.0;

template <typename T, int N>
void Unset(T (&slots)[N]) {
    for (T& s : slots) s = -1;
}

}  // namespace

WebInput::WebInput() {
    Unset(keyPressed_);
    Unset(touchPressed_);
    for (auto& pad : buttonPressed_) Unset(pad);
    for (auto& pad : axisPressed_) Unset(pad);
}

void WebInput::beginFrame() {
    for (bool& t : tapped_) t = false;
}

void WebInput::press(int code, bool down, int source) {
    if (code < 0 || code >= kCodes) return;
    if (code == kWheelUpCode || code == kWheelDownCode) {
        if (down) wheel_ += code == kWheelUpCode ? kNotchesPerPress : -kNotchesPerPress;
        return;
    }
    int& h = held_[source][code];
    if (down && h == 0) tapped_[code] = true;
    h = down ? h + 1 : h > 0 ? h - 1 : 0;
    if (!down) {
        bool any = false;
        for (int s = 0; s < kSources; ++s) any = any || held_[s][code] > 0;
        if (!any) ignored_[code] = false;
    }
}

void WebInput::input(int& slot, int code, bool down, int source) {
    if (down == (slot >= 0)) return;  // a repeat, or a release of nothing held
    if (down) {
        if (code < 0) return;
        slot = code;
        press(code, true, source);
    } else {
        press(slot, false, source);
        slot = -1;
    }
}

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
    if (down && !repeat && scancode == kF11) {
        fullscreenToggle_ = true;
        return;
    }
    if (down && capturing_ && scancode != kEscapeScancode && keyPressed_[scancode] < 0) {
        if (!repeat) capturedKey_ = scancode;
        return;
    }
    input(keyPressed_[scancode], keyCode(scancode), down, kKeyboard);
}

void WebInput::padButton(int pad, int button, bool down) {
    if (pad < 0 || pad >= kWebPads || button < 0 || button >= kWebPadButtons) return;
    int& slot = buttonPressed_[pad][button];
    if (down && capturing_ && button != kStartButton && slot < 0) {
        capturedPad_ = PadButton(button);
        return;
    }
    input(slot, buttonCode(button), down, 2 + pad);
}

// Each axis presses at most one of its two directions.
void WebInput::padAxis(int pad, int axis, double value) {
    if (pad < 0 || pad >= kWebPads || axis < 0 || axis >= kWebPadAxes) return;
    for (const bool positive : {false, true}) {
        const bool down = positive ? value > kWebStickDeadZone : value < -kWebStickDeadZone;
        const int in = PadAxis(axis, positive);
        int& slot = axisPressed_[pad][in - kPadAxisBase];
        if (down && slot < 0 && capturing_) {
            capturedPad_ = in;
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
    if (code < 0 || code >= kCodes) return;
    input(touchPressed_[code], code, down, kTouch);
}

void WebInput::releaseAll() {
    for (auto& source : held_)
        for (int& h : source) h = 0;
    for (bool& i : ignored_) i = false;
    Unset(keyPressed_);
    Unset(touchPressed_);
    for (auto& pad : buttonPressed_) Unset(pad);
    for (auto& pad : axisPressed_) Unset(pad);
}

bool WebInput::keyDown(int code) const {
    if (code < 0 || code >= kCodes) return false;
    if (tapped_[code]) return true;
    if (ignored_[code]) return false;
    for (int s = 0; s < kSources; ++s)
        if (held_[s][code] > 0) return true;
    return false;
}

void WebInput::ignoreHeldKeys() {
    for (int c = 0; c < kCodes; ++c) {
        tapped_[c] = false;
        for (int s = 0; s < kSources; ++s) ignored_[c] = ignored_[c] || held_[s][c] > 0;
    }
}

double WebInput::takeWheel() {
    const double n = wheel_;
    wheel_ = 0;
    return n;
}

bool WebInput::takeFullscreenToggle() {
    const bool t = fullscreenToggle_;
    fullscreenToggle_ = false;
    return t;
}

void WebInput::setCapturing(bool on) {
    capturing_ = on;
    capturedKey_ = capturedPad_ = -1;
}

bool WebInput::takeCaptured(int& scancode, int& padInput) {
    scancode = capturedKey_;
    padInput = capturedPad_;
    if (scancode < 0 && padInput < 0) return false;
    capturedKey_ = capturedPad_ = -1;
    capturing_ = false;
    return true;
}
