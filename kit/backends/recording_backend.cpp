/*
 * Wraps another backend and records what the game is told. present counts the frame, then pump
 * lets the inner backend take its events and samples keys and wheel under that frame number;
 * keyDown and takeWheel answer from the sample. present has to come before pump in each frame,
 * since a key sampled at frame 0 would give a span that ReadKeyScript refuses. Seed and start time
 * are fixed in open.
 */
#include "kit/backends/recording_backend.h"

#include "kit/backends/virtual_backend.h"

RecordingBackend::RecordingBackend(KitBackend* inner, const Options& options) : inner_(inner), options_(options) {
    script_.spans.reserve(kReservedEntries);
    script_.wheel.reserve(kReservedEntries);
}

bool RecordingBackend::open(const KitConfig& config, std::string& error) {
    if (!inner_) {
        error = "no window backend";
        return false;
    }
    if (!inner_->open(config, error)) return false;
    seed_ = options_.hasSeed ? options_.seed : inner_->randomSeed();
    start_ = options_.hasStart ? options_.start : inner_->localTime();
    frame_ = 0;
    sampledFrames_ = 0;
    return true;
}

void RecordingBackend::close() {
    if (inner_) inner_->close();
}

int RecordingBackend::present(const uint32_t* pixels, int width, int height) {
    ++frame_;
    return inner_->present(pixels, width, height);
}

int RecordingBackend::pump() {
    int closed = inner_->pump();
    // A closing pump takes no sample, so the frame just presented is not counted in frames().
    if (closed == 0) sample();
    return closed;
}

void RecordingBackend::sample() {
    for (int i = 0; i < kScriptKeyCount; ++i) {
        const bool down = inner_->keyDown(kScriptKeys[i].code);
        if (down && !down_[i]) heldSince_[i] = frame_;
        // The span ends on the last frame the key was seen down: down at frame 10 and up at 14
        // gives 10 to 13.
        if (!down && down_[i]) script_.spans.push_back({heldSince_[i], frame_ - 1, kScriptKeys[i].code});
        down_[i] = down;
    }
    // The whole turn since the last frame is taken now, so the replay can
    // give it back just before this frame.
    const double notches = inner_->takeWheel();
    if (notches != 0) {
        // The script gets each sample's turn, while the game gets the sum since it last asked.
        pendingWheel_ += notches;
        script_.wheel.push_back({frame_, notches});
    }
    sampledFrames_ = frame_;
}

bool RecordingBackend::keyDown(int scanCode) {
    // The menu of a hold, and the pause key itself, read the window's keys.
    if (held_) return inner_->keyDown(scanCode);
    // Recorded keys are answered from the last sample, so a change between pumps stays unseen;
    // other codes go live to the inner backend and are not recorded.
    for (int i = 0; i < kScriptKeyCount; ++i)
        if (kScriptKeys[i].code == scanCode) return down_[i];
    return inner_->keyDown(scanCode);
}

double RecordingBackend::takeWheel() {
    const double n = pendingWheel_;
    pendingWheel_ = 0;
    return n;
}

KeyScript RecordingBackend::script() const {
    // Held keys are closed in a copy, so recording can go on: a key down since frame 20, last
    // sampled at 25, yields 20 to 25 here.
    KeyScript s = script_;
    for (int i = 0; i < kScriptKeyCount; ++i)
        if (down_[i]) s.spans.push_back({heldSince_[i], sampledFrames_, kScriptKeys[i].code});
    return s;
}

// The plain forwards use inner_ unchecked; open, close and attachMixer are the ones that handle a
// null one.
int64_t RecordingBackend::nowMicros() { return inner_->nowMicros(); }
void RecordingBackend::sleepMicros(int64_t us) { inner_->sleepMicros(us); }

// Multiplying before dividing drops the fraction of a second once, not per frame. The date moves
// only with present, so it stands still during a hold.
DateTime RecordingBackend::localTime() { return AddSeconds(start_, int64_t(frame_) * kFrameMicros / 1000000); }

bool RecordingBackend::drawsPixels() { return inner_->drawsPixels(); }
void RecordingBackend::attachMixer(Mixer* mixer) {
    if (inner_) inner_->attachMixer(mixer);
}
int RecordingBackend::audioRate() { return inner_->audioRate(); }
void RecordingBackend::lockAudio() { inner_->lockAudio(); }
void RecordingBackend::unlockAudio() { inner_->unlockAudio(); }
void RecordingBackend::setIcon(const uint32_t* argb, int width, int height) { inner_->setIcon(argb, width, height); }
void RecordingBackend::setCaption(const std::string& caption) { inner_->setCaption(caption); }
bool RecordingBackend::active() { return inner_->active(); }
void RecordingBackend::setHeld(bool held) {
    held_ = held;
    inner_->setHeld(held);
}
int RecordingBackend::waitHeld(bool& redraw) { return inner_->waitHeld(redraw); }
void RecordingBackend::showHeld(const uint32_t* pixels, int width, int height) {
    inner_->showHeld(pixels, width, height);
}
void RecordingBackend::applyWindowSettings(const PlayerSettings& settings) { inner_->applyWindowSettings(settings); }
