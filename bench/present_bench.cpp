// The window's cost, measured on the machine's display (or a private Xvfb
// when there is none): presenting one frame at 1x, 2x, 3x and fit to
// 1920x1080, 2560x1440 and 3840x2160 through each path (the CPU scale into the window surface, which the game
// chooses on a software OpenGL, and an SDL renderer's streaming texture),
// beside the cost of the game's heaviest flight frame; then the game's own
// window backend on each path forced at 1x and 2x (a new picture each time,
// and a held picture shown again); then the real game in the
// window for 10 s on each screen once it has settled (the keys that lead on
// are pressed when a screen's window is full): CPU share of one core and
// the frame intervals.
// Prints value, goal and ratio (value / goal) per line.
// Usage (from the project folder, data/ built): torvel_bench_present
#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "bench/xvfb_display.h"
#include "kit/backends/sdl/sdl_backend.h"
#include "kit/core/kit_core.h"
#include "kit/backends/window/cpu_scaler.h"
#include "kit/backends/key_script.h"
#include "kit/backends/window/letterbox.h"
#include "kit/desktop/player_settings.h"
#include "game/frames.h"
#include "shell/shell.h"

namespace {

constexpr int kW = 700, kH = 550;
constexpr int kPresents = 120;
constexpr double kWindowSeconds = 10;
constexpr int kFramesPerWindow = 600;  // 10 s at 60 Hz
constexpr double kFrameMillis = 1000.0 / 60;

struct Size {
    const char* name;
    int width, height;
};

double Quantile(std::vector<double> v, double q);

double NowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The CPU scale alone into memory: the median wall time, and the median
// CPU time of every thread of the process (the scale works in bands on two
// threads), so the X server's share does not count.
struct ScaleCost {
    double wall = 0, cpu = 0;
};

double ProcessCpuMs() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

ScaleCost ScaleOnly(const Size& s, const std::vector<uint32_t>& picture) {
    std::vector<uint32_t> dst(size_t(s.width) * size_t(s.height));
    CpuScaler scaler;
    const Letterbox box = FitPicture(s.width, s.height, kW, kH, false);
    std::vector<double> wall, cpu;
    for (int i = 0; i < kPresents; ++i) {
        const double start = NowMs(), startCpu = ProcessCpuMs();
        if (s.width == kW && s.height == kH)
            std::memcpy(dst.data(), picture.data(), picture.size() * 4);
        else
            scaler.scale(picture.data(), kW, kH, dst.data(), s.width, s.height, s.width * 4, box);
        cpu.push_back(ProcessCpuMs() - startCpu);
        wall.push_back(NowMs() - start);
    }
    return {Quantile(wall, 0.5), Quantile(cpu, 0.5)};
}

double CpuMs() {
    rusage r;
    getrusage(RUSAGE_SELF, &r);
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e3 + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e3;
}

double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

void Row(const char* what, double value, double goal, const char* unit) {
    if (goal > 0)
        std::printf("%-44s %9.3f %-3s  goal %8.3f  ratio %5.2f\n", what, value, unit, goal, value / goal);
    else
        std::printf("%-44s %9.3f %-3s\n", what, value, unit);
}

// A private X server when there is no display; killed at exit.
pid_t g_xvfb = -1;
void StopXvfb() {
    if (g_xvfb > 0) kill(g_xvfb, SIGTERM), waitpid(g_xvfb, nullptr, 0);
}
bool StartXvfb() {
    const std::string display = StartPrivateXvfb("3840x2160x24", g_xvfb);
    if (display.empty()) return false;
    atexit(StopXvfb);
    setenv("DISPLAY", display.c_str(), 1);
    return true;
}

std::vector<uint32_t> TestPicture() {
    std::vector<uint32_t> p(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) p[size_t(y) * kW + x] = uint32_t(x * 0x010203 + y * 0x030201) & 0xFFFFFF;
    return p;
}

constexpr Size kSizes[] = {{"1x", 700, 550},           {"2x", 1400, 1100},
                           {"3x", 2100, 1650},         {"fit 1920x1080", 1920, 1080},
                           {"fit 2560x1440", 2560, 1440}, {"fit 3840x2160", 3840, 2160}};
constexpr int kSizeCount = int(sizeof kSizes / sizeof kSizes[0]);
constexpr int kFit1080 = 3, kFit2160 = 5;
// The goals beyond "at most the heaviest frame": the fit sizes' own.
constexpr double kFit1080ScaleCpuGoalMs = 0.8;
constexpr double kFit1080PresentGoalMs = 1.5;
constexpr double kFit2160PresentGoalMs = 4.0;

// Median wall time of one present through the window surface, as the game's
// backend does it: the CPU scale (or a plain copy at 1x), then the update.
double SurfacePresent(const Size& s, const std::vector<uint32_t>& picture) {
    SDL_Window* w = SDL_CreateWindow("present bench", 0, 0, s.width, s.height, SDL_WINDOW_SHOWN);
    if (!w) return -1;
    CpuScaler scaler;
    std::vector<double> t;
    for (int i = 0; i < kPresents; ++i) {
        SDL_PumpEvents();
        const double start = NowMs();
        SDL_Surface* surface = SDL_GetWindowSurface(w);
        if (!surface) break;
        const Letterbox box = FitPicture(surface->w, surface->h, kW, kH, false);
        if (surface->w == kW && surface->h == kH) {
            for (int y = 0; y < kH; ++y)
                std::memcpy(static_cast<uint8_t*>(surface->pixels) + size_t(y) * size_t(surface->pitch),
                            picture.data() + size_t(y) * kW, kW * 4);
            SDL_UpdateWindowSurface(w);
        } else {
            // The bars once, then only the picture's box, as the game's
            // backend does.
            scaler.writeBars(i == 0);
            scaler.scale(picture.data(), kW, kH, static_cast<uint32_t*>(surface->pixels), surface->w, surface->h,
                         surface->pitch, box);
            const SDL_Rect rect{box.x, box.y, box.width, box.height};
            if (i == 0)
                SDL_UpdateWindowSurface(w);
            else
                SDL_UpdateWindowSurfaceRects(w, &rect, 1);
        }
        t.push_back(NowMs() - start);
    }
    SDL_DestroyWindow(w);
    return Quantile(t, 0.5);
}

// The same through an SDL renderer: a streaming texture, scaled by it.
double RendererPresent(const Size& s, const std::vector<uint32_t>& picture, std::string& name) {
    SDL_Window* w = SDL_CreateWindow("present bench", 0, 0, s.width, s.height, SDL_WINDOW_SHOWN);
    if (!w) return -1;
    SDL_Renderer* r = SDL_CreateRenderer(w, -1, 0);
    if (!r) {
        SDL_DestroyWindow(w);
        return -1;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(r, &info);
    name = std::string(info.name) + ((info.flags & SDL_RENDERER_ACCELERATED) ? ", accelerated" : ", software");
    SDL_Texture* tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kW, kH);
    const Letterbox box = FitPicture(s.width, s.height, kW, kH, false);
    SDL_SetTextureScaleMode(tex, box.wholeNumber ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    const SDL_Rect dst{box.x, box.y, box.width, box.height};
    std::vector<double> t;
    for (int i = 0; i < kPresents; ++i) {
        SDL_PumpEvents();
        const double start = NowMs();
        SDL_UpdateTexture(tex, nullptr, picture.data(), kW * 4);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        SDL_RenderCopy(r, tex, nullptr, &dst);
        SDL_RenderPresent(r);
        t.push_back(NowMs() - start);
    }
    SDL_DestroyTexture(tex);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    return Quantile(t, 0.5);
}

// The game's window backend with its present path forced (TORVEL_PRESENT),
// its window at scale x the picture: the median wall time of showing a new
// held picture each time, and of the same one again (no frame pacing).
// path gets the path the backend took.
struct BackendCost {
    double fresh = -1, again = -1;
};

BackendCost BackendPresent(const char* wish, int scale, const std::vector<uint32_t>& picture, std::string& path) {
    setenv("TORVEL_PRESENT", wish, 1);
    std::unique_ptr<KitBackend> backend(KitMakeSdlBackend());
    KitConfig config;
    config.caption = "present bench";
    std::string error;
    const bool opened = backend->open(config, error);
    unsetenv("TORVEL_PRESENT");
    if (!opened) return {};
    path = backend->presentPath();
    PlayerSettings settings;
    settings.windowScale = scale;
    backend->applyWindowSettings(settings);
    std::vector<uint32_t> other = picture;
    for (uint32_t& p : other) p ^= 0x00404040;
    // Let the resize arrive before timing.
    for (const double end = NowMs() + 300; NowMs() < end;) {
        backend->pump();
        backend->showHeld(picture.data(), kW, kH);
    }
    std::vector<double> fresh, again;
    for (int i = 0; i < kPresents; ++i) {
        backend->pump();
        double start = NowMs();
        backend->showHeld((i % 2 ? picture : other).data(), kW, kH);
        fresh.push_back(NowMs() - start);
        start = NowMs();
        backend->showHeld((i % 2 ? picture : other).data(), kW, kH);
        again.push_back(NowMs() - start);
    }
    backend->close();
    return {Quantile(fresh, 0.5), Quantile(again, 0.5)};
}

// The SDL window backend, with keys pressed by the measuring loop (as the
// screens settle, not at fixed frames) instead of the keyboard, timing its
// presents.
class ScriptedWindow : public KitBackend {
public:
    explicit ScriptedWindow(KitBackend* inner) : inner_(inner) {}
    bool open(const KitConfig& c, std::string& e) override { return inner_->open(c, e); }
    void close() override { inner_->close(); }
    int present(const uint32_t* p, int w, int h) override {
        ++frame_;
        presentStart_ = NowMs();
        // The frame now shown was updated and drawn since the last pump,
        // less the flight's own pacing sleeps.
        frameWork_ = pumpEnd_ > 0 ? presentStart_ - pumpEnd_ - sleptMs_ : 0;
        const int r = inner_->present(p, w, h);
        presentEnd_ = NowMs();
        presentMs_ = presentEnd_ - presentStart_;
        return r;
    }
    // The window waits before reading the messages: the frame's work
    // starts when the pump returns.
    int pump() override {
        const int r = inner_->pump();
        pumpEnd_ = NowMs();
        sleptMs_ = 0;
        return r;
    }
    uint32_t* frameMemory(int width, int height) override { return inner_->frameMemory(width, height); }
    bool paced() override { return inner_->paced(); }
    bool keyDown(int code) override {
        for (const KeySpan& k : keys_)
            if (k.code == code && k.first <= frame_ && frame_ <= k.last) return true;
        return false;
    }
    // Holds the key down from `after` frames from now for `frames` frames.
    void press(int code, long after, long frames) { keys_.push_back({frame_ + after, frame_ + after + frames - 1, code}); }
    double takeWheel() override { return 0; }
    int64_t nowMicros() override { return inner_->nowMicros(); }
    // The flight's own pacing sleeps inside its frame: not the frame's work.
    void sleepMicros(int64_t us) override {
        const double start = NowMs();
        inner_->sleepMicros(us);
        sleptMs_ += NowMs() - start;
    }
    DateTime localTime() override { return inner_->localTime(); }
    uint64_t randomSeed() override { return 7; }
    void attachMixer(Mixer* m) override { inner_->attachMixer(m); }
    int audioRate() override { return inner_->audioRate(); }
    void lockAudio() override { inner_->lockAudio(); }
    void unlockAudio() override { inner_->unlockAudio(); }
    bool active() override { return true; }

    long frame_ = 0;
    double presentStart_ = 0, presentEnd_ = 0, presentMs_ = 0, pumpEnd_ = 0, sleptMs_ = 0, frameWork_ = 0;

private:
    KitBackend* inner_;
    std::vector<KeySpan> keys_;
};

struct ScreenWindow {
    const char* name;
    int scene;
    double cpuGoal;  // % of one core
};

// Frames a screen is left to fade in before its window starts.
constexpr int kSettleFrames = 60;
// Frames without a screen change after which the run is given up.
constexpr long kStuckFrames = 4 * kFramesPerWindow;

// The keys that leave screen i once it is measured: RETURN from the title
// to the mode select, SPACE to the graph, BACK to the mode select and
// there DIF up to Lv.10 and RETURN into the heaviest flight.
void LeaveScreen(ScriptedWindow& window, int i) {
    switch (i) {
        case 0: window.press(KEY_RETURN, 1, 1); break;
        case 1: window.press(KEY_SPACE, 1, 1); break;
        case 2: {
            window.press(KEY_BACK, 1, 2);
            long f = 20;
            for (int k = 0; k < 11; ++k, f += 2) window.press(KEY_DOWN, f, 1);
            window.press(KEY_RETURN, f + 10, 1);
            break;
        }
        default: break;
    }
}

Game g_game;

}  // namespace

int main() {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY") && !StartXvfb()) {
        std::fprintf(stderr, "torvel_bench_present: no display and no Xvfb\n");
        return 1;
    }
    std::printf("display %s\n\n", getenv("DISPLAY") ? getenv("DISPLAY") : "(wayland)");

    // ---- present cost per size and path ----
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "torvel_bench_present: SDL: %s\n", SDL_GetError());
        return 1;
    }
    // Windows in memory would time nothing a player sees.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || !std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")) {
        std::fprintf(stderr, "torvel_bench_present: SDL opened no display (%s video driver)\n", driver ? driver : "no");
        return 1;
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const std::vector<uint32_t> picture = TestPicture();
    std::printf("present, median wall ms of %d (goal: at most the heaviest frame's draw)\n", kPresents);
    ScaleCost scaleOnly[kSizeCount];
    double surface[kSizeCount], renderer[kSizeCount];
    std::string rendererName;
    for (int i = 0; i < kSizeCount; ++i) {
        scaleOnly[i] = ScaleOnly(kSizes[i], picture);
        surface[i] = SurfacePresent(kSizes[i], picture);
        renderer[i] = RendererPresent(kSizes[i], picture, rendererName);
    }
    constexpr const char* kWishes[] = {"cpu", "renderer"};
    constexpr int kBackendScales[] = {1, 2};
    BackendCost backendMs[2][2];
    std::string backendPath[2];
    for (int p = 0; p < 2; ++p)
        for (int k = 0; k < 2; ++k) backendMs[p][k] = BackendPresent(kWishes[p], kBackendScales[k], picture, backendPath[p]);
    // Video stays up: the game's backend takes its own reference to it.

    // ---- the game in the window, 10 s per screen ----
    std::unique_ptr<KitBackend> sdl(KitMakeSdlBackend());
    ScriptedWindow window(sdl.get());
    KitUseBackend(&window);
    StartUp(g_game);
    if (KitStartError()[0]) {
        std::fprintf(stderr, "torvel_bench_present: %s\n", KitStartError());
        return 1;
    }
    const std::string gamePath = sdl->presentPath();
    const ScreenWindow screens[] = {{"title", SceneTitle, 4},
                                    {"mode select", SceneModeSelect, 4},
                                    {"graph", SceneDistanceGraph, 4},
                                    {"flight, DIF Lv.10", SceneFlight, 15}};
    constexpr int kScreens = int(sizeof screens / sizeof screens[0]);
    // A frame shown more than this after the one before counts as late.
    constexpr double kLateMillis = 17.5;
    struct Measured {
        double cpu = 0, median = 0, p99 = 0, drawMedian = 0, drawP99 = 0;
        // Late frames, and what their lateness came from: the pump (the wake
        // from the pacer's sleep and the messages) returning later, the
        // frame's work, or the present taking longer than the frame before.
        int late = 0;
        double lateFromWake = 0, lateFromWork = 0, lateFromPresent = 0;
        int frames = 0;
    } measured[kScreens];
    // Screen `next` is measured once it is shown and has settled: each for
    // a full window of frames, then the keys that lead to the next one.
    int next = 0;
    long settled = -1, lastChange = 0;
    bool started = false;
    double windowStartWall = 0, windowStartCpu = 0, lastPresent = 0;
    double lastPump = 0, lastWork = 0, lastPresentMs = 0;
    int late = 0;
    double lateFromWake = 0, lateFromWork = 0, lateFromPresent = 0;
    std::vector<double> intervals, draws;
    while (next < kScreens) {
        if (!RunFrame(g_game)) break;
        if (g_game.shell.Scene != screens[next].scene) {
            settled = -1;
            if (window.frame_ - lastChange > kStuckFrames) break;
            continue;
        }
        if (settled < 0) settled = window.frame_ + kSettleFrames, lastChange = window.frame_, started = false;
        if (window.frame_ < settled) continue;
        if (!started) {
            started = true;
            intervals.clear(), draws.clear();
            windowStartWall = NowMs(), windowStartCpu = CpuMs();
            lastPresent = window.presentEnd_;
            lastPump = window.pumpEnd_, lastWork = window.presentStart_ - window.pumpEnd_;
            lastPresentMs = window.presentMs_;
            late = 0, lateFromWake = lateFromWork = lateFromPresent = 0;
            continue;
        }
        // The frame just shown: its update after the messages were read,
        // then its drawing, which the kit does as it presents.
        draws.push_back(window.frameWork_);
        intervals.push_back(window.presentEnd_ - lastPresent);
        // The interval is the sum of three changes from the frame before.
        const double work = window.presentStart_ - window.pumpEnd_;
        if (intervals.back() > kLateMillis) {
            ++late;
            lateFromWake += window.pumpEnd_ - lastPump - kFrameMillis;
            lateFromWork += work - lastWork;
            lateFromPresent += window.presentMs_ - lastPresentMs;
        }
        lastPresent = window.presentEnd_;
        lastPump = window.pumpEnd_, lastWork = work, lastPresentMs = window.presentMs_;
        if (int(intervals.size()) < kFramesPerWindow) continue;
        Measured& m = measured[next];
        m.cpu = 100.0 * (CpuMs() - windowStartCpu) / (NowMs() - windowStartWall);
        m.median = Quantile(intervals, 0.5);
        m.p99 = Quantile(intervals, 0.99);
        m.drawP99 = Quantile(draws, 0.99);
        m.drawMedian = Quantile(draws, 0.5);
        m.frames = int(intervals.size());
        m.late = late, m.lateFromWake = lateFromWake, m.lateFromWork = lateFromWork;
        m.lateFromPresent = lateFromPresent;
        LeaveScreen(window, next);
        ++next, settled = -1, lastChange = window.frame_;
    }
    if (next < kScreens) std::fprintf(stderr, "torvel_bench_present: the %s screen never came\n", screens[next].name);
    KitEnd();
    KitUseBackend(nullptr);

    // The flight's p99 frame (update and draw, wall): the frame that
    // presenting is measured against.
    const double heaviest = measured[3].drawP99;
    Row("flight DIF Lv.10 frame, update + draw, median", measured[3].drawMedian, 0, "ms");
    Row("flight DIF Lv.10 frame, update + draw, p99", heaviest, 0, "ms");
    std::printf("renderer path: %s\n", rendererName.c_str());
    for (int i = 0; i < kSizeCount; ++i) {
        // 2x and 3x: at most the flight's frame; the fit sizes: their own goals.
        const bool whole = i == 1 || i == 2;
        char what[64];
        std::snprintf(what, sizeof what, "scale %s, CPU of all threads", kSizes[i].name);
        Row(what, scaleOnly[i].cpu, i == kFit1080 ? kFit1080ScaleCpuGoalMs : 0, "ms");
        std::snprintf(what, sizeof what, "scale %s, wall", kSizes[i].name);
        Row(what, scaleOnly[i].wall, 0, "ms");
        const double presentGoal = whole ? heaviest : i == kFit1080 ? kFit1080PresentGoalMs
                                                    : i == kFit2160 ? kFit2160PresentGoalMs
                                                                    : 0;
        std::snprintf(what, sizeof what, "present %s, CPU scale + window surface", kSizes[i].name);
        Row(what, surface[i], presentGoal, "ms");
        std::snprintf(what, sizeof what, "present %s, renderer texture", kSizes[i].name);
        Row(what, renderer[i], 0, "ms");
    }
    std::printf("\nthe game's window backend, a held frame shown, path forced\n");
    for (int p = 0; p < 2; ++p)
        for (int k = 0; k < 2; ++k) {
            char what[64];
            std::snprintf(what, sizeof what, "game backend %dx, %s forced (took %s)", kBackendScales[k], kWishes[p],
                          backendPath[p].c_str());
            Row(what, backendMs[p][k].fresh, k == 0 ? 0 : heaviest, "ms");
            std::snprintf(what, sizeof what, "  the same held picture again");
            Row(what, backendMs[p][k].again, 0, "ms");
        }
    std::printf("\nin the window, %.0f s per screen (present path: %s)\n", kWindowSeconds, gamePath.c_str());
    for (int i = 0; i < kScreens; ++i) {
        const Measured& m = measured[i];
        char what[64];
        std::snprintf(what, sizeof what, "%s: CPU of one core (%d frames)", screens[i].name, m.frames);
        Row(what, m.cpu, screens[i].cpuGoal, "%");
        std::snprintf(what, sizeof what, "%s: frame interval median", screens[i].name);
        std::printf("%-44s %9.3f ms   goal %.2f +- 0.1\n", what, m.median, kFrameMillis);
        std::snprintf(what, sizeof what, "%s: frame interval p99", screens[i].name);
        Row(what, m.p99, kLateMillis, "ms");
        // Each late frame's time past the period, split by where it arose.
        if (m.late > 0)
            std::printf("  %d frames later than %.1f ms; past the period, per late frame: wake %+.2f, work %+.2f, "
                        "present %+.2f ms\n",
                        m.late, kLateMillis, m.lateFromWake / m.late, m.lateFromWork / m.late,
                        m.lateFromPresent / m.late);
    }
    return next < kScreens ? 1 : 0;
}
