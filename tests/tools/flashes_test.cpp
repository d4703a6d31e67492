// The flash counter against sequences whose flashes are known, and on a
// DIF Lv.10 replay with the screenshot key mashed, with "Reduce flashing"
// off and on.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/game_fixture.h"
#include "tools/flashes.h"

namespace {

constexpr int kWidth = 100;
constexpr int kHeight = 80;
constexpr int kFps = 60;

struct Sequence {
    const char* name;
    uint32_t base;       // the picture between flashes
    uint32_t flash;      // the flashed colour
    int areaPercent;     // of the picture, from the top
    int perSecond;       // flash onsets a second
    int onFrames;        // frames each flash stays on
    int seconds;
    // Expected: the most flashes in any second, of each kind.
    int general;
    int red;
};

const Sequence kSequences[] = {
    {"2/s white on black", 0x000000, 0xFFFFFF, 100, 2, 4, 3, 2, 0},
    {"4/s white on black", 0x000000, 0xFFFFFF, 100, 4, 4, 3, 4, 0},
    // 24 % of the picture: under the quarter a flash must cover.
    {"4/s on a small area", 0x000000, 0xFFFFFF, 24, 4, 4, 3, 0, 0},
    {"4/s on a quarter", 0x000000, 0xFFFFFF, 25, 4, 4, 3, 4, 0},
    // Dark red: a luminance change of 0.065, but a saturated red change.
    {"4/s dark red", 0x000000, 0x960000, 100, 4, 4, 3, 0, 4},
    {"4/s bright red", 0x000000, 0xFF0000, 100, 4, 4, 3, 4, 4},
    // Both states light: the darker one is not below 0.8.
    {"4/s between light greys", 0xF0F0F0, 0xFFFFFF, 100, 4, 4, 3, 0, 0},
    // A change under 0.1 of luminance.
    {"4/s faint grey", 0x000000, 0x202020, 100, 4, 4, 3, 0, 0},
};

FlashCounts Count(const Sequence& s) {
    FlashCounter counter(kWidth, kHeight, kFps, 1);
    std::vector<uint32_t> picture(size_t(kWidth * kHeight));
    const int rows = kHeight * s.areaPercent / 100;
    const int period = kFps / s.perSecond;
    for (int f = 0; f < s.seconds * kFps; ++f) {
        const bool on = f % period >= period - s.onFrames;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) picture[size_t(y * kWidth + x)] = on && y < rows ? s.flash : s.base;
        counter.addFrame(picture.data());
    }
    return counter.counts();
}

}  // namespace

TEST(FlashCounter, CountsTheFlashesOfKnownSequences) {
    for (const Sequence& s : kSequences) {
        SCOPED_TRACE(s.name);
        const FlashCounts c = Count(s);
        EXPECT_EQ(c.maxGeneralPerSecond, s.general);
        EXPECT_EQ(c.maxRedPerSecond, s.red);
        EXPECT_EQ(c.secondsOver > 0, s.general > kFlashesAllowedPerSecond || s.red > kFlashesAllowedPerSecond);
    }
}

TEST(FlashCounter, ASlowSwingCountsAsMuchAsAQuickOne) {
    // Black to white and back once a second, in steps far under 0.1.
    FlashCounter counter(kWidth, kHeight, kFps, 1);
    std::vector<uint32_t> picture(size_t(kWidth * kHeight));
    for (int f = 0; f < 3 * kFps; ++f) {
        const int phase = f % kFps;
        const int level = (phase < kFps / 2 ? phase : kFps - phase) * 255 / (kFps / 2);
        const uint32_t grey = uint32_t(level) * 0x010101u;
        for (uint32_t& p : picture) p = grey;
        counter.addFrame(picture.data());
    }
    EXPECT_EQ(counter.counts().maxGeneralPerSecond, 1);
    EXPECT_EQ(counter.counts().general, 3);  // one up and down a second
}

TEST(FlashCounter, ADif10ReplayWithTheScreenshotKeyMashedIsWithinTheGuidelineOnlyWithReduceFlashing) {
    TempWorkFolder folder;
    const std::string keys = TORVEL_SOURCE_DIR "/tests/tools/dif10_flashes.keys";
    FlashCounts off, on;
    std::string error;
    ASSERT_TRUE(CountReplayFlashes(keys, 1600, false, off, error)) << error;
    ASSERT_TRUE(CountReplayFlashes(keys, 1600, true, on, error)) << error;
    // Eight presses four a second: eight white flashes, four in a second.
    EXPECT_EQ(off.general, 8);
    EXPECT_EQ(off.maxGeneralPerSecond, 4);
    EXPECT_GT(off.secondsOver, 0);
    EXPECT_EQ(on.general, 0);
    EXPECT_EQ(on.red, 0);
    EXPECT_EQ(on.secondsOver, 0);
    EXPECT_EQ(on.frames, off.frames);
}
