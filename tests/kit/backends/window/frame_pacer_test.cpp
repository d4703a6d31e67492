// The window's frame pacing: frames shown one period apart however long
// their work, the keys read a margin before the deadline that follows the
// work, a late frame re-phasing the schedule instead of rushing the next
// ones, and a screen's own sleeps not taken for work.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "kit/backends/window/frame_pacer.h"

namespace {

constexpr int64_t kPeriod = 16666666;
constexpr int64_t kMs = 1000000;

struct Frame {
    int64_t input, shown;
};

// A loop as the window runs it: wait until the pacer's input time, work
// (messages, update, draw, show) for work(i), note the frame shown.
template <typename Work>
std::vector<Frame> RunFrames(FramePacer& pacer, int frames, Work work, int64_t start = 0) {
    std::vector<Frame> out;
    int64_t now = start;
    for (int i = 0; i < frames; ++i) {
        now = std::max(now, pacer.inputTime());
        const int64_t input = now;
        now += work(i);
        pacer.shown(input, now, 0);
        out.push_back({input, now});
    }
    return out;
}

}  // namespace

TEST(WindowFramePacing, FramesLeaveAPeriodApartWithTheKeysReadAMarginBefore) {
    struct Case {
        int64_t work, margin;
    };
    // The margin: the slowest recent work and 1 ms, at least 1.5 ms, at
    // most half a period.
    const Case cases[] = {{kMs / 5, 3 * kMs / 2}, {kMs / 2, 3 * kMs / 2}, {3 * kMs, 4 * kMs}, {12 * kMs, kPeriod / 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.work);
        FramePacer pacer;
        pacer.start(kPeriod);
        const std::vector<Frame> f = RunFrames(pacer, 60, [&](int) { return c.work; });
        EXPECT_EQ(pacer.margin(), c.margin);
        for (size_t i = 20; i < f.size(); ++i) {
            EXPECT_EQ(f[i].shown - f[i - 1].shown, kPeriod) << i;
            // Read late: a margin before the frame was due, shown at once.
            EXPECT_EQ(f[i].shown - f[i].input, c.work) << i;
        }
    }
}

TEST(WindowFramePacing, ALateFrameMovesTheScheduleInsteadOfRushingTheNext) {
    FramePacer pacer;
    pacer.start(kPeriod);
    // Frame 30 takes 40 ms: the next frames start a period after it, and
    // the margin grows for the frames that follow the slow one.
    const std::vector<Frame> f = RunFrames(pacer, 40, [](int i) { return i == 30 ? 40 * kMs : kMs / 2; });
    EXPECT_GE(f[31].input, f[30].shown + kPeriod / 2);
    for (size_t i = 32; i < f.size(); ++i) EXPECT_EQ(f[i].shown - f[i - 1].shown, kPeriod) << i;
    // A hold: the schedule starts afresh at the next frame, read at once.
    pacer.restart();
    EXPECT_EQ(pacer.inputTime(), 0);
}

// The margin grows at once for a slow frame but shrinks a little a frame
// once it has passed: shrunk at once, the frame after would be shown as many
// milliseconds late as the margin lost, a stutter a player sees.
TEST(WindowFramePacing, TheMarginComesDownSlowlyAfterASlowFrame) {
    FramePacer pacer;
    pacer.start(kPeriod);
    const std::vector<Frame> f = RunFrames(pacer, 200, [](int i) { return i == 40 ? 4 * kMs : kMs / 2; });
    int64_t longest = 0;
    for (size_t i = 45; i < f.size(); ++i) longest = std::max(longest, f[i].shown - f[i - 1].shown);
    EXPECT_LE(longest, kPeriod + kMs / 10);
    // Back to the margin the quick frames ask.
    EXPECT_EQ(pacer.margin(), 3 * kMs / 2);
}

TEST(WindowFramePacing, AScreenSleepingToItsOwnDeadlineSetsThePhaseWithoutGrowingTheMargin) {
    FramePacer pacer;
    pacer.start(kPeriod);
    // The screen sleeps to its own deadlines, 5 ms after the pacer's first
    // phase, then works 0.4 ms.
    const int64_t own = 5 * kMs;
    int64_t now = 0;
    std::vector<int64_t> latency;
    for (int i = 0; i < 60; ++i) {
        now = std::max(now, pacer.inputTime());
        const int64_t input = now;
        const int64_t deadline = own + i * kPeriod;
        const int64_t slept = std::max<int64_t>(0, deadline - now);
        now += slept + 2 * kMs / 5;
        pacer.shown(input, now, slept);
        latency.push_back(now - input);
    }
    EXPECT_EQ(pacer.margin(), 3 * kMs / 2);
    // Once in phase with the screen, keys read at most a margin and the
    // work before the frame is shown.
    for (size_t i = 10; i < latency.size(); ++i) EXPECT_LE(latency[i], pacer.margin() + 2 * kMs / 5) << i;
}
