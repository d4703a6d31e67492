/*
 * Merges presses from several sources into one up-or-down answer per game key, by counting for
 * each source how many of its inputs hold a code. Events arrive through input, which passes real
 * changes on to press; keyDown then reads the counts, taps and ignore marks. beginFrame has to
 * come before a frame's events, as it wipes the taps they leave.
 */
#include "kit/desktop/held_keys.h"

#include "kit/desktop/bindings.h"

namespace {

// One press of a wheel input is one notch.
constexpr double kNotchesPerPress = 1.0;

}  // namespace

void HeldKeys::beginFrame() {
    for (bool& t : tapped_) t = false;
}

void HeldKeys::press(int code, bool down, int source) {
    if (code < 0 || code >= kCodes || source < 0 || source >= kSources) return;
    if (code == kWheelUpCode || code == kWheelDownCode) {
        if (down) wheel_ += code == kWheelUpCode ? kNotchesPerPress : -kNotchesPerPress;
        return;
    }
    int& h = held_[source][code];
    if (down && h == 0) tapped_[code] = true;
    // The count stops at 0, so a release with no press before it cannot cancel a later press.
    h = down ? h + 1 : h > 0 ? h - 1 : 0;
    if (!down) {
        bool any = false;
        // An ignored key counts again only once no source holds it.
        for (int s = 0; s < kSources; ++s) any = any || held_[s][code] > 0;
        if (!any) ignored_[code] = false;
    }
}

void HeldKeys::input(int& slot, int code, bool down, int source) {
    if (down == (slot >= 0)) return;
    if (down) {
        if (code < 0) return;
        slot = code;
        press(code, true, source);
    } else {
        press(slot, false, source);
        slot = -1;
    }
}

bool HeldKeys::keyDown(int code) const {
    if (code < 0 || code >= kCodes) return false;
    // Checked before the ignore mark, so a fresh press from another source still counts.
    if (tapped_[code]) return true;
    if (ignored_[code]) return false;
    for (int s = 0; s < kSources; ++s)
        if (held_[s][code] > 0) return true;
    return false;
}

void HeldKeys::ignoreHeld() {
    for (int c = 0; c < kCodes; ++c) {
        tapped_[c] = false;
        for (int s = 0; s < kSources; ++s) ignored_[c] = ignored_[c] || held_[s][c] > 0;
    }
}

void HeldKeys::releaseAll() {
    for (auto& source : held_)
        for (int& h : source) h = 0;
    for (bool& i : ignored_) i = false;
}

double HeldKeys::takeWheel() {
    const double n = wheel_;
    wheel_ = 0;
    return n;
}

bool HeldKeys::takeFullscreenToggle() {
    const bool t = fullscreenToggle_;
    fullscreenToggle_ = false;
    return t;
}

void HeldKeys::setCapturing(bool on) {
    capturing_ = on;
    // Dropped on switching either way, so an old press is not taken as the new one.
    capturedKey_ = capturedPad_ = -1;
}

bool HeldKeys::takeCaptured(int& scancode, int& padInput) {
    scancode = capturedKey_;
    padInput = capturedPad_;
    if (scancode < 0 && padInput < 0) return false;
    capturedKey_ = capturedPad_ = -1;
    capturing_ = false;
    return true;
}
