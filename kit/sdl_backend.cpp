// The SDL window backend: a plain window whose surface receives the kit's
// framebuffer once per frame, keyboard and wheel input, the clock, and the
// sound device that pulls samples from the mixer.
#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "kit/backend.h"
#include "kit/mixer.h"

namespace {

constexpr int64_t kNanosPerSecond = 1000000000;
constexpr int64_t kNanosPerMicro = 1000;
// The frame wait sleeps until this long before its target (a long sleep
// may overshoot by far more than a frame's slack), then takes short naps
// while more than kSpinNanos are left, and spins the rest.
constexpr int64_t kCoarseMarginNanos = 1500000;
constexpr int64_t kNapNanos = 100000;
constexpr int64_t kSpinNanos = 300000;
// More frames late than this and the pacing starts afresh instead of
// rushing frames out to catch up.
constexpr int64_t kResyncPeriods = 4;
// How long one wait for events lasts while the window is inactive.
constexpr int kInactiveWaitMillis = 100;
constexpr int kDefaultRefreshHz = 60;
constexpr int kAudioRate = 48000;
constexpr int kAudioChannels = 2;
constexpr Uint16 kAudioBufferFrames = 1024;
// SDL video drivers that show nothing on any screen.
constexpr const char* kInvisibleDrivers[] = {"offscreen", "dummy"};
constexpr Uint32 kFramebufferFormat = SDL_PIXELFORMAT_RGB888;  // 0x00RRGGBB

int64_t MonotonicNanos() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * kNanosPerSecond + ts.tv_nsec;
}

void SleepNanos(int64_t ns) {
    if (ns <= 0) return;
    timespec ts{time_t(ns / kNanosPerSecond), long(ns % kNanosPerSecond)};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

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
    {KEY_DOWN, SDL_SCANCODE_DOWN},
};

class SdlBackend : public KitBackend {
public:
    ~SdlBackend() override { close(); }

    bool open(const KitConfig& config, std::string& error) override {
        // Without this SDL may route the window surface through a hidden GL
        // texture: slower, and far more memory, for the same picture.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // A small window has no business switching off the desktop's compositor.
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(error, "no display: SDL could not open a window");
        videoUp_ = true;
        if (!RealDisplay()) return failNoScreen(error);
        window_ = SDL_CreateWindow(config.caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   config.width, config.height, SDL_WINDOW_SHOWN);
        if (!window_) return fail(error, "no display: SDL could not open a window");
        if (!SDL_GetWindowSurface(window_)) return fail(error, "no window surface: SDL could not draw to the window");
        openAudio();
        period_ = kNanosPerSecond / (config.refreshHz > 0 ? config.refreshHz : kDefaultRefreshHz);
        nextFrame_ = 0;
        wheel_ = 0;
        closed_ = minimised_ = hidden_ = false;
        focused_ = true;
        return true;
    }

    void close() override {
        if (audio_) SDL_CloseAudioDevice(audio_);
        audio_ = 0;
        if (audioUp_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioUp_ = false;
        if (window_) SDL_DestroyWindow(window_);
        window_ = nullptr;
        if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoUp_ = false;
        mixer_ = nullptr;
    }

    int present(const uint32_t* pixels, int width, int height) override {
        if (!window_) return -1;
        waitForFrame();
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) return -1;
        copyToSurface(pixels, width, height, surface);
        return SDL_UpdateWindowSurface(window_) == 0 ? 0 : -1;
    }

    int pump() override {
        SDL_Event e;
        while (!closed_ && SDL_PollEvent(&e)) handle(e);
        if (!closed_ && !active()) waitWhileInactive();
        return closed_ ? 1 : 0;
    }

    bool keyDown(int code) override {
        const Uint8* state = SDL_GetKeyboardState(nullptr);
        for (const KeyMapping& k : kKeys)
            if (k.code == code) return state[k.scancode] != 0;
        return false;
    }

    double takeWheel() override {
        const double n = wheel_;
        wheel_ = 0;
        return n;
    }

    int64_t nowMicros() override { return MonotonicNanos() / kNanosPerMicro; }
    void sleepMicros(int64_t us) override { SleepNanos(us * kNanosPerMicro); }

    DateTime localTime() override {
        const time_t now = time(nullptr);
        tm t{};
        localtime_r(&now, &t);
        return DateTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
    }

    uint64_t randomSeed() override {
        timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        return (uint64_t(ts.tv_sec) * uint64_t(kNanosPerSecond) + uint64_t(ts.tv_nsec)) ^ uint64_t(MonotonicNanos());
    }

    void attachMixer(Mixer* mixer) override {
        lockAudio();
        mixer_ = mixer;
        unlockAudio();
    }
    int audioRate() override { return audioRate_; }
    void lockAudio() override {
        if (audio_) SDL_LockAudioDevice(audio_);
    }
    void unlockAudio() override {
        if (audio_) SDL_UnlockAudioDevice(audio_);
    }

    void setIcon(const uint32_t* argb, int width, int height) override {
        if (!window_ || !argb) return;
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), width, height, 32,
                                                               width * int(sizeof(uint32_t)), SDL_PIXELFORMAT_ARGB8888);
        if (!icon) return;
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
    }

private:
    bool fail(std::string& error, const char* what) {
        error = std::string(what) + " (" + SDL_GetError() + ")";
        close();
        return false;
    }

    // SDL falls back to a driver that draws into memory when it finds no
    // display; a window nobody can see or close is no window for a game.
    static bool RealDisplay() {
        const char* driver = SDL_GetCurrentVideoDriver();
        for (const char* invisible : kInvisibleDrivers)
            if (driver && strcmp(driver, invisible) == 0) return false;
        return true;
    }

    bool failNoScreen(std::string& error) {
        const char* driver = SDL_GetCurrentVideoDriver();
        error = std::string("no display: SDL could not open a visible window (its video driver '") +
                (driver ? driver : "?") + "' draws to no screen)";
        close();
        return false;
    }

    // No sound device is not an error: the game then runs silent.
    void openAudio() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
        audioUp_ = true;
        SDL_AudioSpec want{}, have{};
        want.freq = kAudioRate;
        want.format = AUDIO_S16SYS;
        want.channels = kAudioChannels;
        want.samples = kAudioBufferFrames;
        want.callback = &SdlBackend::AudioCallback;
        want.userdata = this;
        audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (audio_ == 0) return;
        audioRate_ = have.freq;
        SDL_PauseAudioDevice(audio_, 0);
    }

    // Runs on SDL's audio thread with the device lock held.
    static void AudioCallback(void* userdata, Uint8* stream, int bytes) {
        SdlBackend* self = static_cast<SdlBackend*>(userdata);
        const int frames = bytes / int(sizeof(int16_t) * kAudioChannels);
        if (self->mixer_)
            self->mixer_->mix(reinterpret_cast<int16_t*>(stream), frames);
        else
            memset(stream, 0, size_t(bytes));
    }

    // Holds every frame to the refresh period on our own clock: vsync is
    // not to be had through a window surface.
    void waitForFrame() {
        int64_t now = MonotonicNanos();
        if (nextFrame_ == 0 || now - nextFrame_ > kResyncPeriods * period_) {
            nextFrame_ = now + period_;
            return;
        }
        if (nextFrame_ - now > kCoarseMarginNanos) SleepNanos(nextFrame_ - now - kCoarseMarginNanos);
        while (nextFrame_ - MonotonicNanos() > kSpinNanos) SleepNanos(kNapNanos);
        while (MonotonicNanos() < nextFrame_) {
        }
        nextFrame_ += period_;
    }

    static void copyToSurface(const uint32_t* pixels, int width, int height, SDL_Surface* surface) {
        const int w = std::min(width, surface->w);
        const int h = std::min(height, surface->h);
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
        if (surface->format->format == kFramebufferFormat) {
            for (int y = 0; y < h; ++y)
                memcpy(static_cast<uint8_t*>(surface->pixels) + size_t(y) * size_t(surface->pitch),
                       pixels + size_t(y) * size_t(width), size_t(w) * sizeof(uint32_t));
        } else {
            SDL_ConvertPixels(w, h, kFramebufferFormat, pixels, width * int(sizeof(uint32_t)),
                              surface->format->format, surface->pixels, surface->pitch);
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    }

    bool active() const { return focused_ && !minimised_ && !hidden_; }

    void handle(const SDL_Event& e) {
        if (e.type == SDL_QUIT) closed_ = true;
        if (e.type == SDL_MOUSEWHEEL) addWheel(e.wheel);
        if (e.type == SDL_WINDOWEVENT) handleWindow(e.window.event);
    }

    void handleWindow(Uint8 event) {
        switch (event) {
            case SDL_WINDOWEVENT_CLOSE: closed_ = true; break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
            case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
            case SDL_WINDOWEVENT_MINIMIZED: minimised_ = true; break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED: minimised_ = false; break;
            case SDL_WINDOWEVENT_HIDDEN: hidden_ = true; break;
            case SDL_WINDOWEVENT_SHOWN: hidden_ = false; break;
            default: break;
        }
    }

    void addWheel(const SDL_MouseWheelEvent& w) {
#if SDL_VERSION_ATLEAST(2, 0, 18)
        double notches = w.preciseY;
#else
        double notches = w.y;
#endif
        if (w.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        wheel_ += notches;
    }

    // The game stands still while its window is not the active one: no
    // frames, no sound, no CPU, until it is active again or closed.
    void waitWhileInactive() {
        if (audio_) SDL_PauseAudioDevice(audio_, 1);
        SDL_Event e;
        while (!closed_ && !active()) {
            if (SDL_WaitEventTimeout(&e, kInactiveWaitMillis)) handle(e);
        }
        if (audio_) SDL_PauseAudioDevice(audio_, 0);
        nextFrame_ = 0;  // the frame clock starts afresh
    }

    SDL_Window* window_ = nullptr;
    SDL_AudioDeviceID audio_ = 0;
    bool videoUp_ = false;
    bool audioUp_ = false;
    int audioRate_ = kAudioRate;
    Mixer* mixer_ = nullptr;
    int64_t period_ = kNanosPerSecond / kDefaultRefreshHz;
    int64_t nextFrame_ = 0;
    double wheel_ = 0;
    bool closed_ = false;
    // Until the window manager says otherwise, the window counts as active:
    // without one (a bare X server) no focus event ever comes.
    bool focused_ = true;
    bool minimised_ = false;
    bool hidden_ = false;
};

}  // namespace

KitBackend* KitMakeSdlBackend() { return new SdlBackend(); }
