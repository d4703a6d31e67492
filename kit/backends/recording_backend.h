// A backend decorator that records a play for a frame-exact replay: it
// samples the game's keys once per frame and the wheel by frame, answers the
// game from those samples (so the game sees exactly what is recorded), and
// fixes the seed and a virtual date that advances one 60 Hz period per
// frame, as the virtual backend's does. Presentation, pacing and sound stay
// those of the wrapped backend.
#pragma once

#include "kit/backends/backend.h"
#include "kit/backends/key_script.h"

class RecordingBackend : public KitBackend {
public:
    struct Options {
        // Without them the seed and the start time are the wrapped backend's.
        bool hasSeed = false;
        uint64_t seed = 0;
        bool hasStart = false;
        DateTime start{};
    };

    // inner may be null (then open fails); it is not owned.
    RecordingBackend(KitBackend* inner, const Options& options);

    // Valid once opened.
    uint64_t seed() const { return seed_; }
    DateTime start() const { return start_; }
    // Frames whose keys were sampled: the frame count of a replay.
    long frames() const { return sampledFrames_; }
    // Everything recorded so far; keys still held run to the last sampled frame.
    KeyScript script() const;

    bool open(const KitConfig& config, std::string& error) override;
    void close() override;
    int present(const uint32_t* pixels, int width, int height) override;
    int pump() override;
    bool keyDown(int scanCode) override;
    double takeWheel() override;
    int64_t nowMicros() override;
    void sleepMicros(int64_t us) override;
    DateTime localTime() override;
    uint64_t randomSeed() override { return seed_; }
    bool drawsPixels() override;
    void attachMixer(Mixer* mixer) override;
    int audioRate() override;
    void lockAudio() override;
    void unlockAudio() override;
    void setIcon(const uint32_t* argb, int width, int height) override;
    void setCaption(const std::string& caption) override;
    // A hold is the window's business: nothing of it is recorded, so the
    // replay plays the same game without the pause.
    bool active() override;
    void setHeld(bool held) override;
    int waitHeld(bool& redraw) override;
    void showHeld(const uint32_t* pixels, int width, int height) override;
    void applyWindowSettings(const PlayerSettings& settings) override;
    void captureInput(bool on) override { inner_->captureInput(on); }
    bool takeCapturedInput(int& scancode, int& padInput) override {
        return inner_->takeCapturedInput(scancode, padInput);
    }

private:
    // Room for a long session before the lists would grow inside a frame.
    static constexpr size_t kReservedEntries = 1 << 16;

    void sample();

    KitBackend* inner_;
    Options options_;
    uint64_t seed_ = 0;
    DateTime start_{};
    long frame_ = 0;
    long sampledFrames_ = 0;
    bool down_[kScriptKeyCount] = {};
    long heldSince_[kScriptKeyCount] = {};
    double pendingWheel_ = 0;
    bool held_ = false;
    KeyScript script_;
};
