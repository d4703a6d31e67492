// A backend without window or sound device: keys and wheel come from a
// script, the clock advances exactly one 60 Hz period per frame, and the
// random numbers come from a fixed seed. Tests and the headless mode run
// the real game on it.
#pragma once

#include <vector>

#include "kit/backends/backend.h"
#include "kit/backends/key_script.h"

class AudioCapture;

class VirtualBackend : public KitBackend {
public:
    struct Options {
        uint64_t seed = 1;
        DateTime start{2026, 1, 1, 0, 0, 0};
        bool drawPixels = false;
        // With drawPixels: draw only the frames in which a CONTROL key is
        // held, the only frames whose picture a screenshot can save.
        bool onlySavedPictures = false;
        // The window "closes" after this many frames; -1 never.
        long frameLimit = -1;
        // Each present mixes one frame of sound into this file; none: no mixing.
        AudioCapture* audio = nullptr;
        // With drawPixels: lends a screen to draw frames into, as a window
        // surface of the picture's size does; other pixels shown are copied
        // over it.
        bool lendScreen = false;
        // With drawPixels: keeps a digest of every picture shown, in order.
        bool keepShownDigests = false;
    };

    VirtualBackend() = default;
    explicit VirtualBackend(const Options& options) : options_(options) {}

    void setOptions(const Options& options) { options_ = options; }
    // Holds the key in frames first..last (frame 1 is the first loop iteration).
    void holdKey(int code, long first, long last);
    // Turns the wheel by notches just before frame.
    void turnWheel(long frame, double notches);
    // Adds every span and wheel turn of a keys file.
    void addScript(const KeyScript& script);
    void clearScript();
    // Ends the loop at the next PumpMessages, as closing the window does;
    // like a window's close, the kit may keep it open (keepOpen). The frame
    // limit ends the loop for good.
    void requestClose() { closeRequested_ = true; }
    // The same in the given frame, for a close that comes during a hold.
    void requestCloseAt(long frame) { closeAt_ = frame; }
    bool keepOpen() override {
        if (!closeRequested_ || (options_.frameLimit >= 0 && frame_ > options_.frameLimit)) return false;
        closeRequested_ = false;
        return true;
    }

    long frame() const { return frame_; }
    // Pictures shown while the game was held (one per held frame).
    long heldShows() const { return heldShows_; }
    const std::vector<uint64_t>& shownDigests() const { return shown_; }
    const KitConfig& config() const { return config_; }

    bool open(const KitConfig& config, std::string& error) override;
    void close() override {}
    // Kept in config(), where a window would show it.
    void setCaption(const std::string& caption) override { config_.caption = caption; }
    int present(const uint32_t* pixels, int width, int height) override;
    void attachMixer(Mixer* mixer) override { mixer_ = mixer; }
    int pump() override;
    bool keyDown(int scanCode) override;
    double takeWheel() override;
    // Held frames take no time: the game's clock and date stand still.
    int64_t nowMicros() override { return int64_t(frame_ - heldFrames_) * kFrameMicros + sleptMicros_; }
    void sleepMicros(int64_t us) override { sleptMicros_ += us; }
    DateTime localTime() override;
    uint64_t randomSeed() override { return options_.seed; }
    bool drawsPixels() override { return options_.drawPixels; }
    // A held frame passes like any other for the keys file, so a pause
    // key later in the file can end the hold.
    int waitHeld(bool& redraw) override;
    void showHeld(const uint32_t* pixels, int width, int height) override;
    bool pixelsWanted() override;
    uint32_t* frameMemory(int width, int height) override;

private:
    static constexpr int kCodeCount = 256;
    // Which keys the script holds in the current frame, worked out once per
    // frame so a long keys file costs one scan per frame, not per key test.
    void refreshHeld();

    // The screen: what a window would show now.
    void show(const uint32_t* pixels, int width, int height);

    Options options_;
    KitConfig config_;
    std::vector<uint32_t> screen_;
    std::vector<uint64_t> shown_;
    std::vector<KeySpan> keys_;
    std::vector<WheelTurn> wheel_;
    bool held_[kCodeCount] = {};
    long heldFrame_ = -1;
    long frame_ = 0;
    int64_t sleptMicros_ = 0;
    double pendingWheel_ = 0;
    bool closeRequested_ = false;
    long closeAt_ = -1;
    long heldShows_ = 0;
    long heldFrames_ = 0;
    Mixer* mixer_ = nullptr;
};

// Adds seconds to a date-time, calendar-correct (no time zone involved).
DateTime AddSeconds(const DateTime& start, int64_t seconds);
