// The window backend's wiring: opens and closes its parts in order, hands
// the events to them, and holds the window's own state (active, closed,
// to be redrawn).
#include "kit/backends/sdl/sdl_backend.h"

#include <SDL.h>

#include <atomic>
#include <string>

#include "kit/backends/sdl/sdl_audio.h"
#include "kit/backends/sdl/sdl_clock.h"
#include "kit/backends/sdl/sdl_display.h"
#include "kit/backends/sdl/sdl_gamepads.h"
#include "kit/backends/sdl/sdl_input.h"
#include "kit/backends/sdl/sdl_messages.h"
#include "kit/backends/sdl/sdl_present.h"
#include "kit/backends/sdl/sdl_window.h"
#include "kit/desktop/player_settings.h"
#include "kit/core/settings_in_force.h"

namespace {

// How long one wait for events lasts while the game is held.
constexpr int kHeldWaitMillis = 100;
constexpr const char* kNoWindow = "cannot start: SDL could not open a window";
constexpr const char* kNoDrawing = "cannot start: SDL could not draw to the window";

// Set from any thread by SdlAskWindowForward, taken at the next events:
// the game pumps them every frame, and every tenth of a second while held.
std::atomic<bool> g_forwardAsked{false};

class SdlBackend : public KitBackend {
public:
    ~SdlBackend() override { close(); }

    bool open(const KitConfig& config, std::string& error) override {
        QuietSdlLog();
        // Without this SDL may route the window surface through a hidden GL
        // texture: slower, and far more memory, for the same picture.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // A small window has no business switching off the desktop's compositor.
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        // The window's close is a request the kit may turn into a question;
        // a quit event beside it would end the game all the same.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        if (!display_.open(error)) return fail();
        if (!window_.create(config, KitCurrentSettings())) return fail(error, kNoWindow, SdlSaid());
        if (!presenter_.open(window_.get(), config.width, config.height))
            return fail(error, kNoDrawing, SdlSaid());
        window_.setMinimumSize();
        gamepads_.open();
        audio_.open(true);
        presenter_.startPacing(config.refreshHz);
        closed_ = minimised_ = hidden_ = false;
        focused_ = true;
        return true;
    }

    void close() override {
        // The window's size and place, for the next start.
        if (window_.get()) {
            const WindowPlace place = window_.place();
            if (place.width > 0) KitKeepWindowPlace(place);
        }
        audio_.close();
        gamepads_.close();
        presenter_.close();
        window_.destroy();
        display_.close();
    }

    int present(const uint32_t* pixels, int width, int height) override {
        if (!window_.get()) return -1;
        return presenter_.showFrame(pixels, width, height);
    }

    int pump() override {
        presenter_.waitForFrame();
        input_.beginFrame();
        SDL_Event e;
        while (!closed_ && SDL_PollEvent(&e)) handle(e);
        afterEvents();
        return closed_ ? 1 : 0;
    }

    bool active() override { return focused_ && !minimised_ && !hidden_; }

    uint32_t* frameMemory(int width, int height) override { return presenter_.frameMemory(width, height); }

    bool paced() override { return true; }

    // The sound device runs on while held: the kit's mixer holds the game's
    // sounds itself and plays the music on, softer.
    void setHeld(bool held) override {
        input_.setMenuKeys(held);
        if (!held) {
            presenter_.restartPacing();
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

    bool keepOpen() override {
        closed_ = false;
        return window_.get() != nullptr;
    }

    void showHeld(const uint32_t* pixels, int width, int height) override {
        if (window_.get()) presenter_.show(pixels, width, height);
    }

    void applyWindowSettings(const PlayerSettings& s) override {
        input_.setBindings(s.bindings);
        presenter_.setWholeNumber(s.wholeNumberScaling);
        if (!window_.get()) return;
        window_.apply(s);
        redraw_ = true;
    }

    bool keyDown(int code) override { return input_.keyDown(code); }
    void captureInput(bool on) override { input_.setCapturing(on); }
    bool takeCapturedInput(int& scancode, int& padInput) override { return input_.takeCaptured(scancode, padInput); }

    const char* presentPath() override { return presenter_.path(); }

    double takeWheel() override { return input_.takeWheel(); }

    int64_t nowMicros() override { return MonotonicNanos() / kNanosPerMicro; }
    void sleepMicros(int64_t us) override { presenter_.sleepInFrame(us * kNanosPerMicro); }
    DateTime localTime() override { return LocalDateTimeNow(); }
    uint64_t randomSeed() override { return ClockSeed(); }

    void attachMixer(Mixer* mixer) override { audio_.attachMixer(mixer); }
    int audioRate() override { return audio_.rate(); }
    void lockAudio() override { audio_.lock(); }
    void unlockAudio() override { audio_.unlock(); }

    void setCaption(const std::string& caption) override { window_.setCaption(caption); }
    void setIcon(const uint32_t* argb, int width, int height) override { window_.setIcon(argb, width, height); }

private:
    // A start that failed: the reason is in error; what was opened closes.
    bool fail() {
        close();
        return false;
    }
    bool fail(std::string& error, const char* what, const std::string& detail) {
        StartFailed(error, what, detail);
        return fail();
    }

    void handle(const SDL_Event& e) {
        input_.handle(e);
        switch (e.type) {
            case SDL_QUIT: closed_ = true; break;
            // Ctrl+Q closes as the close button does (the CONTROL press has
            // already taken its screenshot, as everywhere).
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_q && (e.key.keysym.mod & KMOD_CTRL) && !e.key.repeat) closed_ = true;
                break;
            case SDL_WINDOWEVENT: handleWindow(e.window.event); break;
            case SDL_CONTROLLERDEVICEADDED: gamepads_.added(e.cdevice.which); break;
            case SDL_CONTROLLERDEVICEREMOVED: gamepads_.removed(e.cdevice.which); break;
            case SDL_AUDIODEVICEREMOVED: audio_.deviceRemoved(e.adevice); break;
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
            case SDL_WINDOWEVENT_EXPOSED: redraw_ = true, presenter_.windowExposed(); break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED: redraw_ = true, presenter_.windowResized(); break;
            default: break;
        }
    }

    // What the events asked for beyond input: fullscreen, a new sound device.
    void afterEvents() {
        if (input_.takeFullscreenToggle()) {
            PlayerSettings s = KitCurrentSettings();
            s.fullscreen = !s.fullscreen;
            KitSettingsChangedInWindow(s);
        }
        window_.afterEvents();
        if (g_forwardAsked.exchange(false)) window_.raise();
        audio_.afterEvents();
    }

    SdlDisplay display_;
    SdlWindow window_;
    SdlPresenter presenter_;
    SdlGamepads gamepads_;
    SdlAudio audio_;
    SdlInput input_;
    bool closed_ = false;
    bool redraw_ = false;
    // Until the window manager says otherwise, the window counts as active:
    // without one (a bare X server) no focus event ever comes.
    bool focused_ = true;
    bool minimised_ = false;
    bool hidden_ = false;
};

}  // namespace

KitBackend* KitMakeSdlBackend() { return new SdlBackend(); }

void SdlAskWindowForward() { g_forwardAsked = true; }
