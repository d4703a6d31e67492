#include "kit/backends/sdl/sdl_input.h"

namespace {

struct KeyMapping {
    int code;
    SDL_Scancode scancode;
};
constexpr KeyMapping kKeys[] = {
    {KEY_BACK, SDL_SCANCODE_BACKSPACE}, {KEY_W, SDL_SCANCODE_W},
    {KEY_E, SDL_SCANCODE_E},            {KEY_R, SDL_SCANCODE_R},
    {KEY_RETURN, SDL_SCANCODE_RETURN},  {KEY_LCONTROL, SDL_SCANCODE_LCTRL},
    {KEY_G, SDL_SCANCODE_G},            {KEY_B, SDL_SCANCODE_B},
    {KEY_M, SDL_SCANCODE_M},            {KEY_SPACE, SDL_SCANCODE_SPACE},
    {KEY_RCONTROL, SDL_SCANCODE_RCTRL}, {KEY_UP, SDL_SCANCODE_UP},
    {KEY_LEFT, SDL_SCANCODE_LEFT},      {KEY_RIGHT, SDL_SCANCODE_RIGHT},
    {KEY_DOWN, SDL_SCANCODE_DOWN},      {KEY_ESCAPE, SDL_SCANCODE_ESCAPE},
    {KEY_RETURN, SDL_SCANCODE_KP_ENTER},
};

struct ButtonMapping {
    SDL_GameControllerButton button;
    int code;
};
constexpr ButtonMapping kButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, KEY_UP},       {SDL_CONTROLLER_BUTTON_DPAD_DOWN, KEY_DOWN},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, KEY_LEFT},   {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, KEY_RIGHT},
    {SDL_CONTROLLER_BUTTON_A, KEY_RETURN},         {SDL_CONTROLLER_BUTTON_B, KEY_BACK},
    {SDL_CONTROLLER_BUTTON_X, KEY_R},              {SDL_CONTROLLER_BUTTON_Y, KEY_M},
    {SDL_CONTROLLER_BUTTON_BACK, KEY_SPACE},       {SDL_CONTROLLER_BUTTON_START, KEY_ESCAPE},
};
// One shoulder press is one wheel notch: left up, right down.
constexpr double kShoulderNotches = 1.0;

constexpr int kKeyboard = 0;

}  // namespace

int KeyCodeForScancode(SDL_Scancode scancode) {
    for (const KeyMapping& k : kKeys)
        if (k.scancode == scancode) return k.code;
    return -1;
}

void SdlInput::beginFrame() {
    for (bool& t : tapped_) t = false;
}

void SdlInput::press(int code, bool down, int source) {
    if (code < 0 || code >= kCodes) return;
    if (down && !held_[source][code]) tapped_[code] = true;
    held_[source][code] = down;
    if (!down) {
        bool any = false;
        for (int s = 0; s < kSources; ++s) any = any || held_[s][code];
        if (!any) ignored_[code] = false;
    }
}

bool SdlInput::keyDown(int code) const {
    if (code < 0 || code >= kCodes) return false;
    if (tapped_[code]) return true;
    if (ignored_[code]) return false;
    for (int s = 0; s < kSources; ++s)
        if (held_[s][code]) return true;
    return false;
}

void SdlInput::ignoreHeldKeys() {
    for (int c = 0; c < kCodes; ++c) {
        tapped_[c] = false;
        for (int s = 0; s < kSources; ++s) ignored_[c] = ignored_[c] || held_[s][c];
    }
}

void SdlInput::releaseAll() {
    for (auto& source : held_)
        for (bool& h : source) h = false;
    for (int c = 0; c < kCodes; ++c) ignored_[c] = false;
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

int SdlInput::padSlot(SDL_JoystickID id, bool add) {
    for (int i = 0; i < kMaxGamepads; ++i)
        if (pads_[i] == id) return i;
    if (!add) return -1;
    for (int i = 0; i < kMaxGamepads; ++i)
        if (pads_[i] < 0) return pads_[i] = id, i;
    return -1;
}

// The left stick as the arrow keys; each axis presses at most one of its two.
void SdlInput::setAxis(int pad, int axis, int value) {
    const int source = 1 + kMaxGamepads + pad;
    int negative, positive;
    if (axis == SDL_CONTROLLER_AXIS_LEFTX) {
        negative = KEY_LEFT, positive = KEY_RIGHT;
    } else if (axis == SDL_CONTROLLER_AXIS_LEFTY) {
        negative = KEY_UP, positive = KEY_DOWN;
    } else {
        return;
    }
    press(negative, value < -kStickDeadZone, source);
    press(positive, value > kStickDeadZone, source);
}

void SdlInput::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            const SDL_Scancode sc = e.key.keysym.scancode;
            if (down && !e.key.repeat &&
                (sc == SDL_SCANCODE_F11 || (sc == SDL_SCANCODE_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
                fullscreenToggle_ = true;
                return;  // Alt+Enter is not RETURN for the game
            }
            press(KeyCodeForScancode(sc), down, kKeyboard);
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
            if (pad < 0) break;
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            if (down && e.cbutton.button == SDL_CONTROLLER_BUTTON_LEFTSHOULDER) wheel_ += kShoulderNotches;
            if (down && e.cbutton.button == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER) wheel_ -= kShoulderNotches;
            for (const ButtonMapping& b : kButtons)
                if (b.button == e.cbutton.button) press(b.code, down, 1 + pad);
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
            for (int c = 0; c < kCodes; ++c) {
                press(c, false, 1 + pad);
                press(c, false, 1 + kMaxGamepads + pad);
            }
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
