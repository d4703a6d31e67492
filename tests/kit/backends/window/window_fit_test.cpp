// Window sizes and places within the usable area of a display, the window
// manager's frame counted: a scale that does not fit comes down to the
// largest that does, a dragged or kept size is cut to the screen, and a
// window moved as little as needed to lie inside it.
#include <gtest/gtest.h>

#include "kit/backends/window/window_fit.h"

namespace {

constexpr int kW = 700;
constexpr int kH = 550;
// A common frame: a 20-pixel title bar, thin borders.
constexpr FrameExtents kFrame{1, 1, 20, 5};

}  // namespace

TEST(WindowFit, AScaleThatDoesNotFitComesDownToTheLargestThatDoes) {
    const struct {
        const char* what;
        int scale;
        bool wholeNumber;
        ScreenArea usable;
        WindowSize want;
    } cases[] = {
        {"2x fits a large screen", 2, false, {0, 0, 2560, 1440}, {1400, 1100}},
        {"1x fits exactly, frame and all", 1, false, {0, 0, 702, 575}, {700, 550}},
        // 1080 less the 25 of the frame: the height decides.
        {"2x on 1080 lines, any scale", 2, false, {0, 0, 1920, 1080}, {1343, 1055}},
        {"2x on 1080 lines, whole numbers", 2, true, {0, 0, 1920, 1080}, {700, 550}},
        {"4x on 1440 lines, whole numbers", 4, true, {0, 0, 2560, 1440}, {1400, 1100}},
        // A panel of 40 at the top takes its share.
        {"a panel counts", 2, false, {0, 40, 1920, 1040}, {1292, 1015}},
        {"1x on a tiny screen, whole numbers", 1, true, {0, 0, 640, 480}, {579, 455}},
        {"a narrow screen: the width decides", 3, false, {0, 0, 1000, 3000}, {998, 784}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const WindowSize got = ScaledWindowFits(c.scale, kW, kH, c.wholeNumber, c.usable, kFrame);
        EXPECT_EQ(got.width, c.want.width);
        EXPECT_EQ(got.height, c.want.height);
        EXPECT_LE(got.width + kFrame.left + kFrame.right, c.usable.width);
        EXPECT_LE(got.height + kFrame.top + kFrame.bottom, c.usable.height);
    }
}

TEST(WindowFit, AnySizeIsCutToTheScreenButNotBelowTheMinimum) {
    const ScreenArea screen{0, 0, 1920, 1080};
    const WindowSize minimum{175, 137};
    const struct {
        const char* what;
        WindowSize size, want;
    } cases[] = {
        {"fits already", {900, 600}, {900, 600}},
        {"fit after 4x", {2800, 2200}, {1918, 1055}},
        {"too tall only", {800, 1500}, {800, 1055}},
        {"below the minimum", {100, 50}, {175, 137}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const WindowSize got = WindowSizeFits(c.size, minimum, screen, kFrame);
        EXPECT_EQ(got.width, c.want.width);
        EXPECT_EQ(got.height, c.want.height);
    }
}

TEST(WindowFit, AWindowMovesAsLittleAsNeededToLieInside) {
    // A second screen right of the first, with a panel of 30 at its top.
    const ScreenArea usable{1920, 30, 1280, 994};
    const WindowSize size{700, 550};
    const struct {
        const char* what;
        int x, y, wantX, wantY;
    } cases[] = {
        {"inside stays", 2200, 300, 2200, 300},
        {"past the right edge", 2700, 300, 3199 - 700, 300},
        {"under the panel: the title bar comes down", 2200, 10, 2200, 50},
        {"left of the screen", 1000, 300, 1921, 300},
        {"past the bottom", 2200, 900, 2200, 1024 - 5 - 550},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int x = c.x, y = c.y;
        PlaceInside(x, y, size, usable, kFrame);
        EXPECT_EQ(x, c.wantX);
        EXPECT_EQ(y, c.wantY);
    }
    // Larger than the area: its top-left corner, title bar and all, stays on it.
    int x = 2500, y = 500;
    PlaceInside(x, y, {1400, 1100}, usable, kFrame);
    EXPECT_EQ(x, 1921);
    EXPECT_EQ(y, 50);
}
