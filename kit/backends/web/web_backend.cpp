// The page backend. The game's own loop runs unchanged: the page build is
// linked with Asyncify, so present() shows the frame on the canvas and then
// sleeps until the page's next 60 Hz step (requestAnimationFrame, with one
// step per 16.67 ms of display time, so a 120 or 144 Hz display still gets
// 60 steps a second), and a hold sleeps until an event or a tenth of a
// second. The clock is the frames shown, 16,666 us each, as a headless run's
// is: the page plays the very frames a headless replay of the same keys
// plays, and the flight's own pacing never waits on top of the display's.
// The JavaScript half is web/page/page.js; under Node, where the same code
// runs headless, there is no page and open() says so.
#include "kit/backends/web/web_backend.h"

#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "kit/backends/web/web_input.h"
#include "kit/core/settings_in_force.h"
#include "kit/desktop/notice.h"
#include "kit/desktop/pause_menu.h"
#include "kit/desktop/player_settings.h"

namespace {

// The page's menu: the window's without Quit (a tab is closed by the
// browser) and with the records' export and import.
constexpr PauseItem kPageItems[] = {
    PauseItem::Resume,        PauseItem::Volume,        PauseItem::Mute,        PauseItem::Music,
    PauseItem::WindowScale,   PauseItem::Fullscreen,    PauseItem::WholeNumber, PauseItem::Controls,
    PauseItem::HowToPlay,     PauseItem::RaceYourBest,  PauseItem::ReduceFlashing, PauseItem::Language,
    PauseItem::ExportRecords, PauseItem::ImportRecords,
};
constexpr int kPageItemCount = int(sizeof kPageItems / sizeof kPageItems[0]);
// The most sample frames the page asks the mixer for at once.
constexpr int kMaxMixFrames = 8192;
constexpr int kNoticeFrames = 300;

// clang-format off
EM_JS(int, page_open, (int width, int height), {
    return typeof TorvelPage !== 'undefined' && TorvelPage.open(width, height) ? 1 : 0;
});
EM_JS(void, page_show, (const uint8_t* rgba, int width, int height), {
    TorvelPage.show(rgba, width, height);
});
EM_ASYNC_JS(void, page_wait_step, (), {
    await TorvelPage.waitStep();
});
EM_ASYNC_JS(void, page_wait_held, (), {
    await TorvelPage.waitHeld();
});
EM_JS(void, page_poll_pads, (), { TorvelPage.pollPads(); });
EM_JS(int, page_audio_rate, (), { return TorvelPage.audioRate(); });
EM_JS(void, page_window, (int scale, int fullscreen, int wholeNumber), {
    TorvelPage.windowSettings(scale, fullscreen !== 0, wholeNumber !== 0);
});
EM_JS(void, page_records, (int importing), {
    if (importing) TorvelPage.importRecords(); else TorvelPage.exportRecords();
});
EM_JS(void, page_caption, (const char* caption), { document.title = UTF8ToString(caption); });
EM_JS(double, page_random, (), { return TorvelPage.randomSeed(); });
EM_JS(void, page_local_time, (int32_t* out, double micros), {
    const parts = TorvelPage.localTime(micros);
    for (let i = 0; i < 6; ++i) HEAP32[(out >> 2) + i] = parts[i];
});
// clang-format on

class WebBackend;
WebBackend* g_page = nullptr;

class WebBackend : public KitBackend {
public:
    ~WebBackend() override { close(); }

    bool open(const KitConfig& config, std::string& error) override {
        if (!page_open(config.width, config.height)) {
            error = "no window in this build: run it with --headless";
            return false;
        }
        rgba_.assign(size_t(config.width) * size_t(config.height), 0);
        g_page = this;
        PauseMenuListItems(kPageItems, kPageItemCount, RunMenuItem);
        return true;
    }

    void close() override {
        if (g_page != this) return;
        PauseMenuListItems(nullptr, 0, nullptr);
        mixer_ = nullptr;
        g_page = nullptr;
    }

    int present(const uint32_t* pixels, int width, int height) override {
        show(pixels, width, height);
        ++frames_;
        // The page's events land as they come, while the game sleeps: the
        // frame just made has read its taps, and the next one keeps these.
        input_.beginFrame();
        page_wait_step();
        return 0;
    }

    int pump() override {
        afterEvents();
        return 0;
    }

    bool active() override { return visible_; }
    bool paced() override { return true; }

    void setHeld(bool held) override {
        input_.setMenuKeys(held);
        if (!held) input_.ignoreHeldKeys();
    }

    int waitHeld(bool& redraw) override {
        input_.beginFrame();
        page_wait_held();
        afterEvents();
        redraw = redraw_;
        redraw_ = false;
        return 0;
    }

    void showHeld(const uint32_t* pixels, int width, int height) override { show(pixels, width, height); }

    void applyWindowSettings(const PlayerSettings& s) override {
        input_.setBindings(s.bindings);
        page_window(s.windowScale, s.fullscreen, s.wholeNumberScaling);
        redraw_ = true;
    }

    bool keyDown(int code) override { return input_.keyDown(code); }
    double takeWheel() override { return input_.takeWheel(); }
    void captureInput(bool on) override { input_.setCapturing(on); }
    bool takeCapturedInput(int& scancode, int& padInput) override { return input_.takeCaptured(scancode, padInput); }
    const char* presentPath() override { return "canvas"; }

    int64_t nowMicros() override { return frames_ * kFrameMicros + slept_; }
    void sleepMicros(int64_t us) override { slept_ += us; }
    DateTime localTime() override {
        int32_t t[6];
        page_local_time(t, double(nowMicros()));
        return DateTime{t[0], t[1], t[2], t[3], t[4], t[5]};
    }
    uint64_t randomSeed() override { return uint64_t(page_random()); }

    void attachMixer(Mixer* mixer) override { mixer_ = mixer; }
    int audioRate() override { return page_audio_rate(); }
    void setCaption(const std::string& caption) override { page_caption(caption.c_str()); }

    // From the page's events, between frames.
    WebInput& input() { return input_; }
    void setVisible(bool visible) {
        visible_ = visible;
        if (visible) redraw_ = true;
    }
    void fullscreenLeft() { fullscreenLeft_ = true; }
    void resized() { redraw_ = true; }
    const int16_t* mix(int frames) {
        if (frames > kMaxMixFrames) frames = kMaxMixFrames;
        if (mixer_)
            mixer_->mix(mixed_, frames);
        else
            for (int i = 0; i < frames * 2; ++i) mixed_[i] = 0;
        return mixed_;
    }

private:
    static void RunMenuItem(PauseItem item) { page_records(item == PauseItem::ImportRecords); }

    // The kit's 0x00RRGGBB rows as the canvas's RGBA bytes.
    void show(const uint32_t* pixels, int width, int height) {
        const size_t n = size_t(width) * size_t(height);
        if (rgba_.size() < n) rgba_.resize(n);
        uint32_t* out = rgba_.data();
        for (size_t i = 0; i < n; ++i) {
            const uint32_t p = pixels[i];
            out[i] = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
        }
        page_show(reinterpret_cast<const uint8_t*>(out), width, height);
    }

    // What the events asked for beyond keys: fullscreen on and off.
    void afterEvents() {
        page_poll_pads();
        const bool toggle = input_.takeFullscreenToggle();
        const bool left = fullscreenLeft_;
        fullscreenLeft_ = false;
        const PlayerSettings& now = KitCurrentSettings();
        if (toggle || (left && now.fullscreen)) {
            PlayerSettings s = now;
            s.fullscreen = toggle ? !s.fullscreen : false;
            KitSettingsChangedInWindow(s);
        }
    }

    WebInput input_;
    std::vector<uint32_t> rgba_;
    Mixer* mixer_ = nullptr;
    int16_t mixed_[kMaxMixFrames * 2] = {};
    int64_t frames_ = 0;
    int64_t slept_ = 0;
    bool visible_ = true;
    bool redraw_ = false;
    bool fullscreenLeft_ = false;
};

}  // namespace

// The page's events (web/page/page.js), called between frames.
extern "C" {
EMSCRIPTEN_KEEPALIVE void torvel_page_key(int scancode, int down, int repeat) {
    if (g_page) g_page->input().key(scancode, down != 0, repeat != 0);
}
EMSCRIPTEN_KEEPALIVE void torvel_page_pad_button(int pad, int button, int down) {
    if (g_page) g_page->input().padButton(pad, button, down != 0);
}
EMSCRIPTEN_KEEPALIVE void torvel_page_pad_axis(int pad, int axis, double value) {
    if (g_page) g_page->input().padAxis(pad, axis, value);
}
EMSCRIPTEN_KEEPALIVE void torvel_page_pad_gone(int pad) {
    if (g_page) g_page->input().padGone(pad);
}
EMSCRIPTEN_KEEPALIVE void torvel_page_touch(int code, int down) {
    if (g_page) g_page->input().touch(code, down != 0);
}
EMSCRIPTEN_KEEPALIVE void torvel_page_wheel(double notches) {
    if (g_page) g_page->input().wheel(notches);
}
EMSCRIPTEN_KEEPALIVE void torvel_page_blur() {
    if (g_page) g_page->input().releaseAll();
}
EMSCRIPTEN_KEEPALIVE void torvel_page_visible(int visible) {
    if (g_page) g_page->setVisible(visible != 0);
}
EMSCRIPTEN_KEEPALIVE void torvel_page_fullscreen_left() {
    if (g_page) g_page->fullscreenLeft();
}
EMSCRIPTEN_KEEPALIVE void torvel_page_resized() {
    if (g_page) g_page->resized();
}
EMSCRIPTEN_KEEPALIVE const int16_t* torvel_page_mix(int frames) { return g_page ? g_page->mix(frames) : nullptr; }
// A line for the player about the records (an import refused or taken).
EMSCRIPTEN_KEEPALIVE void torvel_page_notice(const char* text) { KitShowNotice(NOTICE_RECORDS, text, kNoticeFrames); }
}

KitBackend* KitMakeWebBackend() { return new WebBackend; }
