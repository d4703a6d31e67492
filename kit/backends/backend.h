// The seam between the kit operations and a platform. A backend supplies the
// window (or none), input, clock and sound device; the drawing itself is the
// kit's own rasteriser, so every backend produces the same pixels.
#pragma once

#include <cstdint>
#include <string>

#include "kit/kit.h"
#include "kit/sound/mixer.h"

struct PlayerSettings;

struct KitConfig {
    int width = kScreenWidth;
    int height = kScreenHeight;
    int refreshHz = kRefreshHz;
    std::string caption;
    int iconResource = 0;
};

class KitBackend {
public:
    virtual ~KitBackend() = default;
    // Opens the window and the sound device. False (with a one-line reason
    // in error) only when there is no window to be had; no sound device is
    // not a failure, the game then runs silent.
    virtual bool open(const KitConfig& config, std::string& error) = 0;
    virtual void close() = 0;
    // Shows one finished frame (XRGB8888, width x height) and holds the
    // frame rate to config.refreshHz. Non-zero on failure.
    virtual int present(const uint32_t* pixels, int width, int height) = 0;
    // Handles window events; non-zero once the window has been closed.
    // Blocks while the window is inactive.
    virtual int pump() = 0;
    virtual bool keyDown(int scanCode) = 0;
    virtual double takeWheel() = 0;
    virtual int64_t nowMicros() = 0;
    virtual void sleepMicros(int64_t us) = 0;
    virtual DateTime localTime() = 0;
    virtual uint64_t randomSeed() = 0;
    // False for test backends that only record calls: the rasteriser is
    // then skipped to keep tests fast.
    virtual bool drawsPixels() { return true; }
    // Whether the frame about to be built needs its pixels, asked as it is
    // cleared. A headless run that keeps only its screenshots draws no other.
    virtual bool pixelsWanted() { return true; }
    // Memory the next frame can be drawn into so that presenting it needs no
    // copy (a window surface of the picture's size and layout: 0x00RRGGBB
    // rows without gaps), or nullptr. It stays the backend's; the kit uses
    // it until it shows other pixels, asks again (for every frame) or
    // closes the backend; handling events leaves it alone.
    virtual uint32_t* frameMemory(int width, int height) {
        (void)width, (void)height;
        return nullptr;
    }
    // Frames paced to a display: drawing has time to spare in every frame,
    // so it stays on one thread rather than pay for hand-overs.
    virtual bool paced() { return false; }
    // Sound: the backend pulls mixed samples from the mixer on its own
    // thread; changes to the mixer are made under this lock.
    virtual void attachMixer(Mixer* mixer) { (void)mixer; }
    virtual int audioRate() { return Mixer::kDefaultRate; }
    virtual void lockAudio() {}
    virtual void unlockAudio() {}
    // The window icon, ARGB8888 rows.
    virtual void setIcon(const uint32_t* argb, int width, int height) { (void)argb, (void)width, (void)height; }
    // Retitles the open window, as when the player changes the language.
    virtual void setCaption(const std::string& caption) { (void)caption; }

    // Holding the game (an inactive window, the pause menu): the kit stops
    // calling present and pump and instead shows the held picture and waits.
    // False while the window is inactive or minimised.
    virtual bool active() { return true; }
    // Entering a hold pauses the sound; leaving it restarts the frame pacing.
    virtual void setHeld(bool held) { (void)held; }
    // Waits for something to happen while held (an event, a key, one
    // headless frame). Non-zero once the window has been closed; redraw is
    // set when the held picture must be shown again (exposed, resized).
    virtual int waitHeld(bool& redraw) {
        redraw = false;
        return pump();
    }
    // After pump or waitHeld said the window was closed: keeps it open
    // instead, as the kit asks before a close would lose a run. False where
    // a close cannot be taken back (a headless run's last frame).
    virtual bool keepOpen() { return false; }
    // Shows a held picture at once, without frame pacing.
    virtual void showHeld(const uint32_t* pixels, int width, int height) { (void)pixels, (void)width, (void)height; }
    // The window part of the player's settings: scale, fullscreen, scaling.
    virtual void applyWindowSettings(const PlayerSettings& settings) { (void)settings; }
    // The controls page binding a key: while capturing, the next key or pad
    // press (but the pause inputs) is kept for takeCapturedInput rather
    // than held. The input is a scancode or a pad input (kit/desktop/
    // bindings.h), the other -1; false while none came.
    virtual void captureInput(bool on) { (void)on; }
    virtual bool takeCapturedInput(int& scancode, int& padInput) {
        scancode = padInput = -1;
        return false;
    }
    // How the window shows its picture ("renderer" or "cpu"), for tests and
    // the benchmark; "none" without a window.
    virtual const char* presentPath() { return "none"; }
};

// The kit is given its backend in kit/core/kit_core.h; the window's is made
// in kit/backends/sdl/sdl_backend.h.
