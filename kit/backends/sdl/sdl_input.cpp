/*
 * Turns SDL events into presses and releases of the game's key codes. handle picks the slot of the
 * physical input, looks up its code (the fixed menu tables first while the menu is open, then the
 * player's bindings) and passes both to keys_ with a number for the source. The slot keeps the
 * code that was pressed, so a release does not depend on the bindings of that moment. While
 * capturing, a fresh press is diverted before it gets a code.
 */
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

// Clearing slotsReady_ is what makes readySlots fill the slots with -1 again; otherwise it returns
// at once and they keep codes that are no longer held.
void SdlInput::releaseAll() {
    keys_.releaseAll();
    slotsReady_ = false;
    readySlots();
}

// The whole table is searched for the id before a free place is taken, so a pad never gets two.
// With all four taken a further pad gets -1 and its events are dropped.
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
    // Keeps sticks apart from buttons: with four pads, pad 2 has source 3 for its buttons and 7
    // for its sticks.
    const int source = 1 + kMaxGamepads + pad;
    // Both directions are updated on each motion, negative first. The dead zone is 8191, so a jump
    // from -9000 to 9000 lets go of the negative direction, then presses the positive one.
    for (const bool positive : {false, true}) {
        const bool down = positive ? value > kStickDeadZone : value < -kStickDeadZone;
        const int in = PadAxis(axis, positive);
        int& slot = axisPressed_[pad][in - kPadAxisBase];
        if (down && slot < 0 && keys_.capturing()) {
            keys_.capturePad(in);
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
                keys_.askFullscreenToggle();
                return;  // Alt+Enter is not RETURN for the game
            }
            // A key already down when capturing began has a code in its slot and goes on to input.
            // Repeats of a captured key are swallowed here.
            if (down && keys_.capturing() && sc != kEscapeScancode && keyPressed_[sc] < 0) {
                if (!e.key.repeat) keys_.captureKey(sc);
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
            // SDL negates the wheel values under flipped scrolling; this turns them back.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            keys_.addWheel(notches);
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            // A pad takes its place at its first button or stick event, not when it is plugged in.
            const int pad = padSlot(e.cbutton.which, true);
            const int button = e.cbutton.button;
            if (pad < 0 || button >= SDL_CONTROLLER_BUTTON_MAX) break;
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            int& slot = buttonPressed_[pad][button];
            if (down && keys_.capturing() && button != kStartButton && slot < 0) {
                keys_.capturePad(PadButton(button));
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
            // Everything the pad still holds is let go before its place is freed, so no key stays
            // down and the next pad there starts with empty slots.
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
