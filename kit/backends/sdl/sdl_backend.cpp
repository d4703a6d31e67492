// The SDL window backend: a resizable window that shows the kit's
// framebuffer once per frame (scaled to the window with bars around, by a
// hardware renderer where there is one, else by our CPU scaler into the
// window surface),
// keyboard, gamepad and wheel input, the clock, and the sound device that
// pulls samples from the mixer.
#include <SDL.h>
#include <dlfcn.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "kit/backends/backend.h"
#include "kit/backends/window/cpu_scaler.h"
#include "kit/core/kit_state.h"
#include "kit/backends/window/letterbox.h"
#include "kit/sound/mixer.h"
#include "kit/desktop/player_settings.h"
#include "kit/backends/sdl/present_path.h"
#include "kit/backends/sdl/sdl_input.h"
#include "kit/backends/sdl/x_server_start.h"

namespace {

constexpr int64_t kNanosPerSecond = 1000000000;
constexpr int64_t kNanosPerMicro = 1000;
// The frame wait sleeps once, to the deadline itself: with the timer slack
// cut to kTimerSlackNanos a wake-up comes late by some tens of
// microseconds, well inside the interval's tolerance, and a spin to make
// up for it would cost about 1 % of a core at 60 Hz.
constexpr unsigned long kTimerSlackNanos = 1000;
// More frames late than this and the pacing starts afresh instead of
// rushing frames out to catch up.
constexpr int64_t kResyncPeriods = 4;
// How long one wait for events lasts while the game is held.
constexpr int kHeldWaitMillis = 100;
constexpr int kDefaultRefreshHz = 60;
constexpr int kAudioRate = 48000;
constexpr int kAudioChannels = 2;
constexpr Uint16 kAudioBufferFrames = 1024;
// After the sound device went away, how often to look for a new one.
constexpr int64_t kAudioRetryNanos = 2 * kNanosPerSecond;
// The smallest window: a quarter of the picture each way.
constexpr int kMinimumWindowDivisor = 4;
constexpr int kMaxWindowScale = 4;
// SDL video drivers that show nothing on any screen.
constexpr const char* kInvisibleDrivers[] = {"offscreen", "dummy"};
constexpr Uint32 kFramebufferFormat = SDL_PIXELFORMAT_RGB888;  // 0x00RRGGBB
constexpr const char* kNoDisplay =
    "no display found: neither DISPLAY nor WAYLAND_DISPLAY names a display that can be opened; "
    "to run without a window use --headless";
constexpr const char* kNoWindow = "cannot start: SDL could not open a window";
constexpr const char* kDisplayVariables[] = {"DISPLAY", "WAYLAND_DISPLAY"};
// How long a window start waits for an X server on its way, and how often
// it asks again meanwhile.
constexpr int64_t kServerStartNanos = 5 * kNanosPerSecond;
constexpr int64_t kServerStartPollNanos = kNanosPerSecond / 10;
constexpr const char* kNoSound = "torvel: no sound device found; playing without sound\n";
constexpr const char* kControllerFile = "torvel/gamecontrollerdb.txt";
// Forces the present path: "renderer" or "cpu" (for tests, and for players
// whose graphics driver misbehaves).
constexpr const char* kPresentVariable = "TORVEL_PRESENT";
constexpr const char* kDrmFolder = "/dev/dri";
constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER, without the GL headers

// The OpenGL renderer string of the current context (the renderer's), or
// nullptr when the renderer is not OpenGL.
const char* GlRendererString(const char* rendererName) {
    if (!rendererName || strncmp(rendererName, "opengl", 6) != 0) return nullptr;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    return getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
}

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

void SleepUntilNanos(int64_t when) {
    const timespec ts{time_t(when / kNanosPerSecond), long(when % kNanosPerSecond)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

// SDL's own log lines and the sound libraries' messages are not the
// player's business; the game says what matters in one line of its own.
void QuietLog(void*, int, SDL_LogPriority, const char*) {}

// Runs f with standard error pointed at /dev/null: the sound and display
// libraries print straight to it when they find no device.
template <typename F>
void WithoutStderr(F f) {
    fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    FILE* null = fopen("/dev/null", "w");
    if (saved >= 0 && null) dup2(fileno(null), STDERR_FILENO);
    f();
    if (saved >= 0) {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    if (null) fclose(null);
}

// When the X server goes away, Xlib calls this and would otherwise print
// its own lines and exit, or leave SDL spinning on a dead connection; the
// game ends at once with one line of its own. Xlib is found at run time:
// SDL loads it, the kit does not link against it.
constexpr char kDisplayLost[] = "torvel: the display went away; the game ends\n";
int DisplayLost(void*) {
    ssize_t ignored = write(STDERR_FILENO, kDisplayLost, sizeof kDisplayLost - 1);
    (void)ignored;
    _exit(1);
}

using XIOHandler = int (*)(void*);
using SetXIOHandler = XIOHandler (*)(XIOHandler);

SetXIOHandler FindSetXIOHandler() {
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11) return nullptr;
    auto set = reinterpret_cast<SetXIOHandler>(dlsym(x11, "XSetIOErrorHandler"));
    dlclose(x11);  // still loaded: SDL holds it
    return set;
}

std::string ConfigFolder() {
    const char* xdg = getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg == '/') return xdg;
    const char* home = getenv("HOME");
    return home && *home ? std::string(home) + "/.config" : std::string();
}

class SdlBackend : public KitBackend {
public:
    ~SdlBackend() override { close(); }

    bool open(const KitConfig& config, std::string& error) override {
        SDL_LogSetOutputFunction(QuietLog, nullptr);
        // Without this SDL may route the window surface through a hidden GL
        // texture: slower, and far more memory, for the same picture.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // A small window has no business switching off the desktop's compositor.
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        openVideo();
        for (const int64_t end = MonotonicNanos() + kServerStartNanos;
             !(videoUp_ && RealDisplay()) && XServerOnItsWay() && MonotonicNanos() < end;) {
            if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
            SleepNanos(kServerStartPollNanos);
            openVideo();
        }
        if (!videoUp_) return fail(error, kNoDisplay, SdlSaid());
        if (!RealDisplay()) return fail(error, kNoDisplay, InvisibleDriverChosen());
        if (SetXIOHandler set = FindSetXIOHandler()) previousXIOHandler_ = set(DisplayLost), xioHandlerSet_ = true;
        width_ = config.width;
        height_ = config.height;
        window_ = SDL_CreateWindow(config.caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   config.width, config.height,
                                   SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) return fail(error, kNoWindow, SdlSaid());
        // A window has either a renderer or a surface, never both: the path
        // is chosen here, once.
        const PresentWish wish = ParsePresentWish(getenv(kPresentVariable));
        if (wish == PresentWish::Renderer || (wish == PresentWish::Automatic && GraphicsDevicePresent(kDrmFolder)))
            openRenderer(wish == PresentWish::Renderer);
        if (!renderer_ && !SDL_GetWindowSurface(window_))
            return fail(error, "cannot start: SDL could not draw to the window", SdlSaid());
        // After the renderer: an OpenGL one may have made the window anew.
        SDL_SetWindowMinimumSize(window_, config.width / kMinimumWindowDivisor, config.height / kMinimumWindowDivisor);
        openGamepads();
        openAudio(true);
        period_ = kNanosPerSecond / (config.refreshHz > 0 ? config.refreshHz : kDefaultRefreshHz);
        prctl(PR_SET_TIMERSLACK, kTimerSlackNanos, 0, 0, 0);
        nextFrame_ = 0;
        closed_ = minimised_ = hidden_ = held_ = fullscreen_ = false;
        focused_ = true;
        appliedScale_ = -1;
        return true;
    }

    void close() override {
        lent_ = nullptr;
        closeAudio();
        if (audioUp_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioUp_ = false;
        for (SDL_GameController*& pad : pads_) {
            if (pad) SDL_GameControllerClose(pad);
            pad = nullptr;
        }
        if (padsUp_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        padsUp_ = false;
        closeRenderer();
        if (window_) SDL_DestroyWindow(window_);
        window_ = nullptr;
        if (xioHandlerSet_)
            if (SetXIOHandler set = FindSetXIOHandler()) set(previousXIOHandler_);
        xioHandlerSet_ = false;
        if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoUp_ = false;
        mixer_ = nullptr;
    }

    int present(const uint32_t* pixels, int width, int height) override {
        if (!window_) return -1;
        waitForFrame();
        return show(pixels, width, height);
    }

    int pump() override {
        input_.beginFrame();
        SDL_Event e;
        while (!closed_ && SDL_PollEvent(&e)) handle(e);
        afterEvents();
        return closed_ ? 1 : 0;
    }

    bool active() override { return focused_ && !minimised_ && !hidden_; }

    // The window surface when it is the picture's size and layout. SDL
    // frees a surface only when asked for one after the window changed size,
    // which happens here and in show, never while events are handled.
    uint32_t* frameMemory(int width, int height) override {
        lent_ = nullptr;
        if (!window_ || renderer_) return nullptr;
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface || SDL_MUSTLOCK(surface) || surface->format->format != kFramebufferFormat ||
            surface->w != width || surface->h != height || surface->pitch != width * int(sizeof(uint32_t)))
            return nullptr;
        lent_ = static_cast<uint32_t*>(surface->pixels);
        return lent_;
    }

    bool paced() override { return true; }

    void setHeld(bool held) override {
        held_ = held;
        if (audio_) SDL_PauseAudioDevice(audio_, held ? 1 : 0);
        if (!held) {
            nextFrame_ = 0;  // the frame clock starts afresh
            input_.ignoreHeldKeys();
        }
    }

    int waitHeld(bool& redraw) override {
        input_.beginFrame();
        redraw_ = false;
        SDL_Event e;
        if (!closed_ && SDL_WaitEventTimeout(&e, kHeldWaitMillis)) {
            handle(e);
            while (!closed_ && SDL_PollEvent(&e)) handle(e);
        }
        afterEvents();
        redraw = redraw_;
        return closed_ ? 1 : 0;
    }

    void showHeld(const uint32_t* pixels, int width, int height) override {
        if (window_) show(pixels, width, height);
    }

    void applyWindowSettings(const PlayerSettings& s) override {
        wholeNumber_ = s.wholeNumberScaling;
        if (!window_) return;
        if (s.fullscreen != fullscreen_) setFullscreen(s.fullscreen);
        // A chosen scale sizes the window once, when it is chosen; "fit"
        // leaves the window as the player drags it.
        if (s.windowScale != appliedScale_ && !s.fullscreen) {
            if (s.windowScale >= 1 && s.windowScale <= kMaxWindowScale) {
                SDL_RestoreWindow(window_);
                SDL_SetWindowSize(window_, width_ * s.windowScale, height_ * s.windowScale);
            }
            appliedScale_ = s.windowScale;
        }
        redraw_ = true;
    }

    bool keyDown(int code) override { return input_.keyDown(code); }

    const char* presentPath() override { return renderer_ ? "renderer" : "cpu"; }

    // Borderless fullscreen by hand: a window without border covering its
    // display, put back to the same size and place afterwards. It needs
    // nothing of the window manager, so it works under any, or none.
    void setFullscreen(bool on) {
        if (on) {
            SDL_Rect bounds;
            const int display = SDL_GetWindowDisplayIndex(window_);
            if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) return;
            SDL_GetWindowPosition(window_, &restoreX_, &restoreY_);
            SDL_GetWindowSize(window_, &restoreW_, &restoreH_);
            restoreMaximised_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0;
            if (restoreMaximised_) SDL_RestoreWindow(window_);
            SDL_SetWindowBordered(window_, SDL_FALSE);
            SDL_SetWindowResizable(window_, SDL_FALSE);
            SDL_SetWindowPosition(window_, bounds.x, bounds.y);
            SDL_SetWindowSize(window_, bounds.w, bounds.h);
            SDL_RaiseWindow(window_);
        } else {
            SDL_SetWindowBordered(window_, SDL_TRUE);
            SDL_SetWindowResizable(window_, SDL_TRUE);
            SDL_SetWindowSize(window_, restoreW_, restoreH_);
            SDL_SetWindowPosition(window_, restoreX_, restoreY_);
            if (restoreMaximised_) SDL_MaximizeWindow(window_);
        }
        fullscreen_ = on;
    }
    double takeWheel() override { return input_.takeWheel(); }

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

    void setCaption(const std::string& caption) override {
        if (window_) SDL_SetWindowTitle(window_, caption.c_str());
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
    bool fail(std::string& error, const char* what, const std::string& detail = std::string()) {
        error = what;
        if (!detail.empty()) error += " (" + detail + ")";
        close();
        return false;
    }

    void openVideo() {
        SDL_ClearError();
        // The display libraries also print when they find no display.
        WithoutStderr([&] { videoUp_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; });
    }

    // Only when SDL is left to look for X: a driver chosen by hand is the
    // player's word.
    static bool XServerOnItsWay() {
        const char* driver = getenv("SDL_VIDEODRIVER");
        return (!driver || !*driver || strcmp(driver, "x11") == 0) && XServerStarting(getenv("DISPLAY"));
    }

    // SDL's own reason, so a failure at start explains itself.
    static std::string SdlSaid() {
        const char* said = SDL_GetError();
        return std::string("SDL: ") + (said && *said ? said : "no reason given");
    }

    // SDL says nothing of the display it could not open before it fell back,
    // and its last error is then about something else: the driver it chose
    // and the display names it was given say what happened.
    static std::string InvisibleDriverChosen() {
        const char* driver = SDL_GetCurrentVideoDriver();
        std::string detail = std::string("SDL chose its ") + (driver ? driver : "?") + " video driver";
        for (const char* variable : kDisplayVariables)
            if (const char* name = getenv(variable)) detail += std::string("; ") + variable + "=" + name;
        return detail;
    }

    // SDL falls back to a driver that draws into memory when it finds no
    // display; a window nobody can see or close is no window for a game.
    static bool RealDisplay() {
        const char* driver = SDL_GetCurrentVideoDriver();
        for (const char* invisible : kInvisibleDrivers)
            if (driver && strcmp(driver, invisible) == 0) return false;
        return true;
    }

    // A renderer with a streaming texture of the picture's size, kept only
    // when forced or when it runs on real graphics hardware; otherwise the
    // window is left as it was for the CPU path.
    void openRenderer(bool forced) {
        renderer_ = SDL_CreateRenderer(window_, -1, forced ? 0 : SDL_RENDERER_ACCELERATED);
        if (!renderer_) return;
        bool keep = forced;
        SDL_RendererInfo info{};
        if (!keep && SDL_GetRendererInfo(renderer_, &info) == 0)
            keep = RendererIsHardware(info.name, (info.flags & SDL_RENDERER_ACCELERATED) != 0,
                                      GlRendererString(info.name));
        if (keep)
            texture_ = SDL_CreateTexture(renderer_, kFramebufferFormat, SDL_TEXTUREACCESS_STREAMING, width_, height_);
        if (!texture_) closeRenderer();
    }

    void closeRenderer() {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = nullptr;
        if (renderer_) SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }

    int show(const uint32_t* pixels, int width, int height) {
        return renderer_ ? showByRenderer(pixels, width, height) : showBySurface(pixels, width, height);
    }

    // The picture as a texture drawn into the letterbox of the drawable
    // (pixels, not window units, on a high-DPI screen): nearest at
    // whole-number scales, linear otherwise, the bars cleared black.
    int showByRenderer(const uint32_t* pixels, int width, int height) {
        int outputWidth = 0, outputHeight = 0;
        if (SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight) != 0) return -1;
        box_ = FitPicture(outputWidth, outputHeight, width, height, wholeNumber_);
        if (SDL_UpdateTexture(texture_, nullptr, pixels, width * int(sizeof(uint32_t))) != 0) return -1;
        SDL_SetTextureScaleMode(texture_, box_.wholeNumber ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
        SDL_RenderClear(renderer_);
        const SDL_Rect where{box_.x, box_.y, box_.width, box_.height};
        if (SDL_RenderCopy(renderer_, texture_, nullptr, &where) != 0) return -1;
        SDL_RenderPresent(renderer_);
        return 0;
    }

    // The picture into the window surface: a straight copy when the window
    // is the picture's size, else scaled into the letterbox.
    int showBySurface(const uint32_t* pixels, int width, int height) {
        if (lent_ && pixels == lent_) {
            // Drawn in place: only sent. Should the window have changed size
            // since it was lent, the surface is made anew below, so the
            // picture is copied out of the old one first.
            lent_ = nullptr;
            if (SDL_UpdateWindowSurface(window_) == 0) return 0;
            moved_.assign(pixels, pixels + size_t(width) * size_t(height));
            pixels = moved_.data();
        }
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) return -1;
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return -1;
        const bool direct = surface->format->format == kFramebufferFormat;
        if (direct && surface->w == width && surface->h == height) {
            for (int y = 0; y < height; ++y)
                memcpy(static_cast<uint8_t*>(surface->pixels) + size_t(y) * size_t(surface->pitch),
                       pixels + size_t(y) * size_t(width), size_t(width) * sizeof(uint32_t));
        } else {
            box_ = FitPicture(surface->w, surface->h, width, height, wholeNumber_);
            if (direct) {
                scaler_.scale(pixels, width, height, static_cast<uint32_t*>(surface->pixels), surface->w, surface->h,
                              surface->pitch, box_);
            } else {
                // An unusual surface format: scale, then convert.
                scratch_.resize(size_t(surface->w) * size_t(surface->h));
                scaler_.scale(pixels, width, height, scratch_.data(), surface->w, surface->h,
                              surface->w * int(sizeof(uint32_t)), box_);
                SDL_ConvertPixels(surface->w, surface->h, kFramebufferFormat, scratch_.data(),
                                  surface->w * int(sizeof(uint32_t)), surface->format->format, surface->pixels,
                                  surface->pitch);
            }
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        return SDL_UpdateWindowSurface(window_) == 0 ? 0 : -1;
    }

    void openGamepads() {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
        padsUp_ = true;
        // SDL reads SDL_GAMECONTROLLERCONFIG itself; the player's own file
        // adds to it. Pads already plugged in arrive as "added" events.
        const std::string folder = ConfigFolder();
        if (!folder.empty()) {
            const std::string path = folder + "/" + kControllerFile;
            if (access(path.c_str(), R_OK) == 0) SDL_GameControllerAddMappingsFromFile(path.c_str());
        }
    }

    // No sound device is not an error: the game then runs silent.
    void openAudio(bool atStart) {
        if (!audioUp_) {
            WithoutStderr([&] { audioUp_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0; });
            if (!audioUp_) {
                if (atStart) fputs(kNoSound, stderr);
                return;
            }
        }
        SDL_AudioSpec want{}, have{};
        want.freq = atStart ? kAudioRate : audioRate_;
        want.format = AUDIO_S16SYS;
        want.channels = kAudioChannels;
        want.samples = kAudioBufferFrames;
        want.callback = &SdlBackend::AudioCallback;
        want.userdata = this;
        // A device opened again later must take the mixer's rate as it is.
        const int changes = atStart ? SDL_AUDIO_ALLOW_FREQUENCY_CHANGE : 0;
        WithoutStderr([&] { audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, changes); });
        lastAudioTry_ = MonotonicNanos();
        if (audio_ == 0) {
            if (atStart) fputs(kNoSound, stderr);
            return;
        }
        if (atStart) audioRate_ = have.freq;
        audioWanted_ = false;
        SDL_PauseAudioDevice(audio_, held_ ? 1 : 0);
    }

    void closeAudio() {
        if (audio_) SDL_CloseAudioDevice(audio_);
        audio_ = 0;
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
        const int64_t now = MonotonicNanos();
        if (nextFrame_ == 0 || now - nextFrame_ > kResyncPeriods * period_) {
            nextFrame_ = now + period_;
            return;
        }
        SleepUntilNanos(nextFrame_);
        nextFrame_ += period_;
    }

    void handle(const SDL_Event& e) {
        input_.handle(e);
        switch (e.type) {
            case SDL_QUIT: closed_ = true; break;
            case SDL_WINDOWEVENT: handleWindow(e.window.event); break;
            case SDL_CONTROLLERDEVICEADDED: addPad(e.cdevice.which); break;
            case SDL_CONTROLLERDEVICEREMOVED: removePad(e.cdevice.which); break;
            case SDL_AUDIODEVICEREMOVED:
                if (!e.adevice.iscapture && e.adevice.which == audio_) audioLost_ = true;
                break;
            default: break;
        }
    }

    void handleWindow(Uint8 event) {
        switch (event) {
            case SDL_WINDOWEVENT_CLOSE: closed_ = true; break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
            case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
            case SDL_WINDOWEVENT_MINIMIZED: minimised_ = true; break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED: minimised_ = false, redraw_ = true; break;
            case SDL_WINDOWEVENT_HIDDEN: hidden_ = true; break;
            case SDL_WINDOWEVENT_SHOWN: hidden_ = false, redraw_ = true; break;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED: redraw_ = true; break;
            default: break;
        }
    }

    void addPad(int deviceIndex) {
        if (!SDL_IsGameController(deviceIndex)) return;
        for (SDL_GameController*& pad : pads_)
            if (!pad) {
                pad = SDL_GameControllerOpen(deviceIndex);
                return;
            }
    }

    void removePad(SDL_JoystickID id) {
        for (SDL_GameController*& pad : pads_)
            if (pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) {
                SDL_GameControllerClose(pad);
                pad = nullptr;
            }
    }

    // What the events asked for beyond input: fullscreen, a new sound device.
    void afterEvents() {
        if (input_.takeFullscreenToggle()) {
            PlayerSettings s = KitCurrentSettings();
            s.fullscreen = !s.fullscreen;
            KitSettingsChangedInWindow(s);
        }
        if (audioLost_) {
            // The game goes on; the sound follows the new default device.
            closeAudio();
            audioWanted_ = true;
            audioLost_ = false;
            openAudio(false);
        } else if (!audio_ && audioWanted_ && MonotonicNanos() - lastAudioTry_ > kAudioRetryNanos) {
            openAudio(false);
        }
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    XIOHandler previousXIOHandler_ = nullptr;
    bool xioHandlerSet_ = false;
    SDL_GameController* pads_[kMaxGamepads] = {};
    SdlInput input_;
    CpuScaler scaler_;
    Letterbox box_;
    std::vector<uint32_t> scratch_;
    uint32_t* lent_ = nullptr;  // the surface's pixels, drawn into by the kit this frame
    std::vector<uint32_t> moved_;
    int width_ = 700, height_ = 550;
    bool wholeNumber_ = false;
    int appliedScale_ = -1;
    bool fullscreen_ = false;
    int restoreX_ = 0, restoreY_ = 0, restoreW_ = 0, restoreH_ = 0;
    bool restoreMaximised_ = false;
    SDL_AudioDeviceID audio_ = 0;
    bool videoUp_ = false;
    bool audioUp_ = false;
    bool padsUp_ = false;
    bool audioLost_ = false;
    // A device was lost and none answered since: look again now and then.
    bool audioWanted_ = false;
    int64_t lastAudioTry_ = 0;
    int audioRate_ = kAudioRate;
    Mixer* mixer_ = nullptr;
    int64_t period_ = kNanosPerSecond / kDefaultRefreshHz;
    int64_t nextFrame_ = 0;
    bool closed_ = false;
    bool held_ = false;
    bool redraw_ = false;
    // Until the window manager says otherwise, the window counts as active:
    // without one (a bare X server) no focus event ever comes.
    bool focused_ = true;
    bool minimised_ = false;
    bool hidden_ = false;
};

}  // namespace

KitBackend* KitMakeSdlBackend() { return new SdlBackend(); }
