#include "kit/backends/sdl/sdl_input.h"

namespace {

// Keys that work the pause menu whatever is bound to them.
struct MenuKey {
    SDL_Scancode scancode;
    int code;
};
constexpr MenuKey kMenuKeys[] = {
    {SDL_SCANCODE_UP, KEY_UP},       {SDL_SCANCODE_DOWN, KEY_DOWN},       {SDL_SCANCODE_LEFT, KEY_LEFT},
    {SDL_SCANCODE_RIGHT, KEY_RIGHT}, {SDL_SCANCODE_RETURN, KEY_RETURN}, {SDL_SCANCODE_KP_ENTER, KEY_RETURN},
};
struct MenuButton {
    SDL_GameControllerButton button;
    int code;
};
constexpr MenuButton kMenuButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, KEY_UP},     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, KEY_DOWN},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, KEY_LEFT}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, KEY_RIGHT},
    {SDL_CONTROLLER_BUTTON_A, KEY_RETURN},
};
// One press of a wheel input is one notch.
constexpr double kNotchesPerPress = 1.0;

constexpr int kKeyboard = 0;

}  // namespace

void SdlInput::readySlots() {
    if (slotsReady_) return;
    for (int& s : keyPressed_) s = -1;
    for (auto& pad : buttonPressed_)
        for (int& s : pad) s = -1;
    for (auto& pad : axisPressed_)
        for (int& s : pad) s = -1;
    slotsReady_ = true;
}

void SdlInput::beginFrame() {
    for (bool& t : tapped_) t = false;
}

void SdlInput::press(int code, bool down, int source) {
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

void SdlInput::input(int& slot, int code, bool down, int source) {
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

bool SdlInput::keyDown(int code) const {
    if (code < 0 || code >= kCodes) return false;
    if (tapped_[code]) return true;
    if (ignored_[code]) return false;
    for (int s = 0; s < kSources; ++s)
        if (held_[s][code] > 0) return true;
    return false;
}

void SdlInput::ignoreHeldKeys() {
    for (int c = 0; c < kCodes; ++c) {
        tapped_[c] = false;
        for (int s = 0; s < kSources; ++s) ignored_[c] = ignored_[c] || held_[s][c] > 0;
    }
}

void SdlInput::releaseAll() {
    for (auto& source : held_)
        for (int& h : source) h = 0;
    for (int c = 0; c < kCodes; ++c) ignored_[c] = false;
    slotsReady_ = false;
    readySlots();
}

double SdlInput::takeWheel() {
    const double n = wheel_;
    wheel_ = 0;
    return n;
}

bool SdlInput::takeFullscreenToggle() {
    const bool t = fullscreenToggle_;
    fullscreenToggle_ = false;
    return t;
}

void SdlInput::setCapturing(bool on) {
    capturing_ = on;
    capturedKey_ = capturedPad_ = -1;
}

bool SdlInput::takeCaptured(int& scancode, int& padInput) {
    scancode = capturedKey_;
    padInput = capturedPad_;
    if (scancode < 0 && padInput < 0) return false;
    capturedKey_ = capturedPad_ = -1;
    capturing_ = false;
    return true;
}

int SdlInput::padSlot(SDL_JoystickID id, bool add) {
    for (int i = 0; i < kMaxGamepads; ++i)
        if (pads_[i] == id) return i;
    if (!add) return -1;
    for (int i = 0; i < kMaxGamepads; ++i)
        if (pads_[i] < 0) return pads_[i] = id, i;
    return -1;
}

int SdlInput::keyCode(SDL_Scancode sc) const {
    if (menuKeys_)
        for (const MenuKey& k : kMenuKeys)
            if (k.scancode == sc) return k.code;
    return CodeForScancode(bindings_, sc);
}

int SdlInput::buttonCode(int button) const {
    if (menuKeys_)
        for (const MenuButton& b : kMenuButtons)
            if (b.button == button) return b.code;
    return CodeForPadInput(bindings_, PadButton(button));
}

// Each axis presses at most one of its two directions.
void SdlInput::setAxis(int pad, int axis, int value) {
    if (axis < 0 || axis >= SDL_CONTROLLER_AXIS_MAX) return;
    const int source = 1 + kMaxGamepads + pad;
    for (const bool positive : {false, true}) {
        const bool down = positive ? value > kStickDeadZone : value < -kStickDeadZone;
        const int in = PadAxis(axis, positive);
        int& slot = axisPressed_[pad][in - kPadAxisBase];
        if (down && slot < 0 && capturing_) {
            capturedPad_ = in;
            continue;
        }
        input(slot, CodeForPadInput(bindings_, in), down, source);
    }
}

void SdlInput::handle(const SDL_Event& e) {
    readySlots();
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            const SDL_Scancode sc = e.key.keysym.scancode;
            if (sc < 0 || sc >= SDL_NUM_SCANCODES) break;
            if (down && !e.key.repeat &&
                (sc == SDL_SCANCODE_F11 || (sc == SDL_SCANCODE_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
                fullscreenToggle_ = true;
                return;  // Alt+Enter is not RETURN for the game
            }
            if (down && capturing_ && sc != kEscapeScancode && keyPressed_[sc] < 0) {
                if (!e.key.repeat) capturedKey_ = sc;
                break;
            }
            input(keyPressed_[sc], keyCode(sc), down, kKeyboard);
            break;
        }
        case SDL_MOUSEWHEEL: {
#if SDL_VERSION_ATLEAST(2, 0, 18)
            double notches = e.wheel.preciseY;
#else
            double notches = e.wheel.y;
#endif
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            wheel_ += notches;
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const int pad = padSlot(e.cbutton.which, true);
            const int button = e.cbutton.button;
            if (pad < 0 || button >= SDL_CONTROLLER_BUTTON_MAX) break;
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            int& slot = buttonPressed_[pad][button];
            if (down && capturing_ && button != kStartButton && slot < 0) {
                capturedPad_ = PadButton(button);
                break;
            }
            input(slot, buttonCode(button), down, 1 + pad);
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const int pad = padSlot(e.caxis.which, true);
            if (pad >= 0) setAxis(pad, e.caxis.axis, e.caxis.value);
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            const int pad = padSlot(e.cdevice.which, false);
            if (pad < 0) break;
            for (int& slot : buttonPressed_[pad]) input(slot, -1, false, 1 + pad);
            for (int& slot : axisPressed_[pad]) input(slot, -1, false, 1 + kMaxGamepads + pad);
            pads_[pad] = -1;
            break;
        }
        case SDL_WINDOWEVENT:
            // Keys let go in another window never send their release here.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll();
            break;
        default: break;
    }
}
