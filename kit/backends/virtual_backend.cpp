/*
 * Plays scripted keys and wheel turns against a frame counter. present and waitHeld advance the
 * counter, pump applies the close and wheel turns due on the current frame, and keyDown answers
 * from a table rebuilt once the counter has moved. Changing the keys sets the table's frame to -1,
 * which makes it stale at once. The clock is worked out from the same counter plus the time slept.
 */
#include "kit/backends/virtual_backend.h"

#include <ctime>

#include "kit/sound/audio_capture.h"

void VirtualBackend::holdKey(int code, long first, long last) {
    keys_.push_back({first, last, code});
    heldFrame_ = -1;
}

void VirtualBackend::turnWheel(long frame, double notches) { wheel_.push_back({frame, notches}); }

void VirtualBackend::addScript(const KeyScript& script) {
    keys_.insert(keys_.end(), script.spans.begin(), script.spans.end());
    wheel_.insert(wheel_.end(), script.wheel.begin(), script.wheel.end());
    heldFrame_ = -1;
}

void VirtualBackend::clearScript() {
    keys_.clear();
    wheel_.clear();
    heldFrame_ = -1;
}

bool VirtualBackend::open(const KitConfig& config, std::string& error) {
    (void)error;
    // The script and closeAt_ are left as they are, so both can be set before opening.
    config_ = config;
    frame_ = 0;
    sleptMicros_ = 0;
    pendingWheel_ = 0;
    closeRequested_ = false;
    heldFrame_ = -1;
    heldShows_ = 0;
    heldFrames_ = 0;
    shown_.clear();
    return true;
}

uint32_t* VirtualBackend::frameMemory(int width, int height) {
    if (!options_.lendScreen || !options_.drawPixels) return nullptr;
    screen_.resize(size_t(width) * size_t(height));
    return screen_.data();
}

void VirtualBackend::show(const uint32_t* pixels, int width, int height) {
    if (!options_.drawPixels) return;
    const size_t count = size_t(width) * size_t(height);
    // Pixels already in the lent screen are not copied: a vector may not be assigned from its own
    // elements.
    if (options_.lendScreen && pixels != screen_.data()) {
        screen_.assign(pixels, pixels + count);
        pixels = screen_.data();
    }
    if (!options_.keepShownDigests) return;
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < count; ++i) h = (h ^ pixels[i]) * 1099511628211ull;
    shown_.push_back(h);
}

int VirtualBackend::present(const uint32_t* pixels, int width, int height) {
    show(pixels, width, height);
    if (options_.audio && mixer_) options_.audio->addVideoFrame(*mixer_);
    ++frame_;
    return 0;
}

int VirtualBackend::waitHeld(bool& redraw) {
    // Both counters rise together, so the difference nowMicros works from stays the same.
    ++frame_;
    ++heldFrames_;
    redraw = true;
    return pump();
}

void VirtualBackend::showHeld(const uint32_t* pixels, int width, int height) {
    show(pixels, width, height);
    ++heldShows_;
}

int VirtualBackend::pump() {
    if (closeAt_ == frame_) closeRequested_ = true;
    if (closeRequested_) return 1;
    // With a limit of 3, frame 3 still runs and frame 4 ends the loop.
    if (options_.frameLimit >= 0 && frame_ > options_.frameLimit) return 1;
    for (const WheelTurn& w : wheel_)
        if (w.frame == frame_) pendingWheel_ += w.notches;
    return 0;
}

void VirtualBackend::refreshHeld() {
    for (bool& h : held_) h = false;
    // Both ends count: a span 2..4 holds its key in frames 2, 3 and 4. Where spans overlap, the
    // key stays down until the last one ends.
    for (const KeySpan& k : keys_)
        if (k.code >= 0 && k.code < kCodeCount && k.first <= frame_ && frame_ <= k.last) held_[k.code] = true;
    heldFrame_ = frame_;
}

bool VirtualBackend::keyDown(int scanCode) {
    if (scanCode < 0 || scanCode >= kCodeCount) return false;
    if (heldFrame_ != frame_) refreshHeld();
    return held_[scanCode];
}

bool VirtualBackend::pixelsWanted() {
    return !options_.onlySavedPictures || keyDown(KEY_LCONTROL) || keyDown(KEY_RCONTROL);
}

double VirtualBackend::takeWheel() {
    double n = pendingWheel_;
    pendingWheel_ = 0;
    return n;
}

DateTime VirtualBackend::localTime() { return AddSeconds(options_.start, nowMicros() / 1000000); }

DateTime AddSeconds(const DateTime& start, int64_t seconds) {
    std::tm t{};
    t.tm_year = start.year - 1900;
    t.tm_mon = start.month - 1;
    t.tm_mday = start.day;
    t.tm_hour = start.hour;
    t.tm_min = start.minute;
    t.tm_sec = start.second;
    // timegm and gmtime_r both work in UTC, so no daylight saving shift enters, and carries run
    // through: 31 December 23:59:59 plus 1 gives 1 January 00:00:00.
    time_t base = timegm(&t);
    time_t when = base + time_t(seconds);
    std::tm out{};
    gmtime_r(&when, &out);
    return DateTime{out.tm_year + 1900, out.tm_mon + 1, out.tm_mday, out.tm_hour, out.tm_min, out.tm_sec};
}
