// The flash counter's measure and the replay it measures. Written here
// rather than taken from a library: Debian packages no photosensitivity
// analyser, and the definitions fit in a page.
#include "tools/flashes.h"

#include <cmath>
#include <memory>

#include "kit/backends/key_script.h"
#include "kit/backends/virtual_backend.h"
#include "kit/core/kit_core.h"
#include "kit/core/settings_in_force.h"
#include "kit/kit.h"
#include "shell/shell.h"

namespace {

constexpr float kLuminanceChange = 0.1f;
constexpr float kDarkerBelow = 0.8f;
constexpr float kRedScale = 320.0f;
constexpr float kRedChange = 20.0f;
constexpr float kSaturatedRedShare = 0.8f;

// sRGB 8-bit to linear light, as the relative luminance definition has it.
struct Linear {
    float of[256];
    Linear() {
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            of[i] = float(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
    }
};
// Filled once during static initialisation, so addFrame turns each 8-bit channel into linear light
// by a lookup instead of a std::pow per pixel.
const Linear kLinear;

}  // namespace

FlashCounter::FlashCounter(int width, int height, int framesPerSecond, int step)
    : width_(width), height_(height), fps_(framesPerSecond), step_(step < 1 ? 1 : step) {
    // Rounds up because the loops in addFrame start at 0: a width of 5 with step 2 looks at x = 0,
    // 2 and 4, so 3 columns. The count must match those loops, since their running index picks the
    // pixel's entry in runs.
    area_ = long((width_ + step_ - 1) / step_) * long((height_ + step_ - 1) / step_);
    general_.runs.resize(size_t(area_));
    red_.runs.resize(size_t(area_));
}

// Follows one pixel through a run of changes in one direction, measuring from where the run began,
// so a slow fade adds up. Luminance 0.20, 0.25, 0.32 qualifies on the third value (0.12 from the
// start), and a drop to 0.30 then opens a new run starting at 0.32. An unchanged value leaves the
// run and its count as they are.
void FlashCounter::look(Kind& kind, Run& run, float value, float share, bool red) {
    const float change = value - run.previous;
    if (change != 0) {
        const int8_t direction = change > 0 ? 1 : -1;
        if (direction != run.direction) {
            // Must come before direction is overwritten, as the old direction says which tally
            // holds this pixel. A pixel is thus in at most one of the two tallies.
            if (run.counted) --kind.counted[run.direction > 0];
            run.direction = direction;
            run.start = run.previous;
            run.startShare = run.previousShare;
            run.counted = false;
        }
        if (!run.counted) {
            const float size = std::fabs(value - run.start);
            bool qualifies;
            if (red) {
                // The redder of the two states must be a saturated red.
                const float redderShare = value > run.start ? share : run.startShare;
                qualifies = size > kRedChange && redderShare >= kSaturatedRedShare;
            } else {
                qualifies = size >= kLuminanceChange && std::fmin(value, run.start) < kDarkerBelow;
            }
            if (qualifies) {
                run.counted = true;
                ++kind.counted[direction > 0];
            }
        }
    }
    run.previous = value;
    run.previousShare = share;
}

// Acts when a direction's tally first reaches a quarter of the looked-at pixels, such as 25 of
// 100; while it stays there, shown keeps it from being taken as a new transition.
int FlashCounter::finishFrame(Kind& kind) {
    const long frame = counts_.frames;
    for (int d = 0; d < 2; ++d) {
        const bool on = kind.counted[d] * 4 >= area_;
        if (on && !kind.shown[d]) {
            const int direction = d ? 1 : -1;
            // A transition the same way as the last is part of that one.
            if (direction != kind.lastDirection) {
                kind.lastDirection = direction;
                // Transitions alternate in direction here, so every second one completes a flash:
                // up, down, up, down makes two, and up, down, up still one.
                if (++kind.transitions % 2 == 0) {
                    kind.flashFrames.push_back(frame);
                    ++kind.total;
                }
            }
        }
        kind.shown[d] = on;
    }
    // Frame numbers are stored in rising order, so the window's start only moves forward. At 60
    // frames per second, frame 100 drops flashes up to frame 40 and keeps 41 to 100.
    while (kind.windowStart < kind.flashFrames.size() && kind.flashFrames[kind.windowStart] <= frame - fps_)
        ++kind.windowStart;
    const int inSecond = int(kind.flashFrames.size() - kind.windowStart);
    if (inSecond > kind.maxPerSecond) kind.maxPerSecond = inSecond;
    return inSecond;
}

void FlashCounter::addFrame(const uint32_t* pixels) {
    size_t i = 0;
    for (int y = 0; y < height_; y += step_) {
        const uint32_t* row = pixels + size_t(y) * size_t(width_);
        for (int x = 0; x < width_; x += step_, ++i) {
            const uint32_t p = row[x];
            const float r = kLinear.of[(p >> 16) & 0xFF], g = kLinear.of[(p >> 8) & 0xFF], b = kLinear.of[p & 0xFF];
            const float luminance = 0.2126f * r + 0.7152f * g + 0.0722f * b;
            const float redness = std::fmax(0.0f, r - g - b) * kRedScale;
            const float sum = r + g + b;
            // Black has no colour sum, so its share is set to 0 rather than dividing by zero.
            const float share = sum > 0 ? r / sum : 0;
            Run& lum = general_.runs[i];
            Run& red = red_.runs[i];
            // The first picture has nothing to be compared with, so it just seeds the runs.
            if (first_) {
                lum.previous = lum.start = luminance;
                red.previous = red.start = redness;
                red.startShare = red.previousShare = share;
                continue;
            }
            look(general_, lum, luminance, share, false);
            look(red_, red, redness, share, true);
        }
    }
    first_ = false;
    const int general = finishFrame(general_);
    const int red = finishFrame(red_);
    if (general > kFlashesAllowedPerSecond || red > kFlashesAllowedPerSecond) ++counts_.secondsOver;
    counts_.general = general_.total;
    counts_.red = red_.total;
    counts_.maxGeneralPerSecond = general_.maxPerSecond;
    counts_.maxRedPerSecond = red_.maxPerSecond;
    // Raised last because finishFrame uses it as the zero-based number of the current frame.
    ++counts_.frames;
}

namespace {

// The headless backend with every shown picture handed to the counter.
class CountingBackend : public VirtualBackend {
public:
    CountingBackend(const Options& options, FlashCounter& counter) : VirtualBackend(options), counter_(counter) {}
    int present(const uint32_t* pixels, int width, int height) override {
        counter_.addFrame(pixels);
        return VirtualBackend::present(pixels, width, height);
    }

private:
    // Not owned: the counter must outlive the backend.
    FlashCounter& counter_;
};

}  // namespace

// An unreadable keys file returns before the kit is touched and leaves out unchanged; a failed
// start still goes through the teardown and fills out.
bool CountReplayFlashes(const std::string& keysFile, long frames, bool reduceFlashing, FlashCounts& out,
                        std::string& error) {
    KeyScript script;
    if (!ReadKeyScript(keysFile.c_str(), script, error)) return false;
    FlashCounter counter(kScreenWidth, kScreenHeight, kRefreshHz);
    VirtualBackend::Options options;
    options.drawPixels = true;
    options.frameLimit = frames;
    CountingBackend backend(options, counter);
    backend.addScript(script);
    KitUseBackend(&backend);
    PlayerSettings settings;
    settings.reduceFlashing = reduceFlashing;
    KitApplySettings(settings);
    auto game = std::make_unique<Game>();
    StartUp(*game);
    const bool started = KitStartError()[0] == 0;
    if (started) FrameLoop(*game);
    KitEnd();
    // The backend is a local, so the kit must let go of it before this function returns.
    KitUseBackend(nullptr);
    KitApplySettings(PlayerSettings{});
    if (!started) error = KitStartError();
    out = counter.counts();
    return started;
}
