// One-pixel lines whose ends lie far off screen: the on-screen pixels are
// those of the exact line, whichever arithmetic finds the first of them.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>

#include "kit/kit.h"
#include "kit/draw/raster.h"

namespace {

constexpr int kW = Framebuffer::kWidth;
constexpr int kH = Framebuffer::kHeight;
constexpr uint32_t kInk = 0x0A0B0C;

// The line's pixels written out from its definition: step t of the major
// axis (end point left out) sets the minor coordinate
// b1 + sign * floor((2 t |db| + |da|) / (2 |da|)), in 128 bits throughout.
void ExactLine(Framebuffer& fb, int x1, int y1, int x2, int y2) {
    const int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
    const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    const int64_t a1 = xMajor ? x1 : y1, b1 = xMajor ? y1 : x1, da = xMajor ? dx : dy, db = xMajor ? dy : dx;
    const int64_t ada = da < 0 ? -da : da, adb = db < 0 ? -db : db, sa = da > 0 ? 1 : -1, sb = db >= 0 ? 1 : -1;
    const int64_t aLimit = xMajor ? kW : kH, bLimit = xMajor ? kH : kW;
    for (int64_t a = 0; a < aLimit; ++a) {
        const int64_t t = (a - a1) * sa;
        if (t < 0 || t >= ada) continue;
        const __int128 num = __int128(2) * t * adb + ada;
        const int64_t b = b1 + sb * int64_t(num / (2 * __int128(ada)));
        if (b < 0 || b >= bLimit) continue;
        (xMajor ? fb.pixels[b * kW + a] : fb.pixels[a * kW + b]) = kInk;
    }
}

TEST(FarLines, OnScreenPixelsAreTheExactLines) {
    // Ends up to the limits of int, each side of where the first on-screen
    // step's numerator stops fitting 64 bits, both major axes, all signs.
    const int big = INT_MAX, nearBig = INT_MAX - 1, half = 1 << 30;
    struct Case {
        int x1, y1, x2, y2;
    };
    const Case cases[] = {
        {-big, -half, big, 275 + half},     {-nearBig, -half, nearBig, half},  {INT_MIN, 200, INT_MAX, 201},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {-big, big, big, -big},         {big, 300, -big, 310},
        {-half, -half + 7, half, half + 3}, {350, -big, 351, big},             {-3, INT_MIN, 5, INT_MAX},
        {100, big, 101, -nearBig},          {-1000000000, 0, 700, 549},        {-2000000000, 274, 2000000000, 275},
        {0, 0, 699, 549},                   {-50, 20, 730, 31},                {10, -40, 30, 600},
    };
    auto drawn = std::make_unique<Framebuffer>();
    auto exact = std::make_unique<Framebuffer>();
    for (const Case& c : cases) {
        for (bool reversed : {false, true}) {
            const int x1 = reversed ? c.x2 : c.x1, y1 = reversed ? c.y2 : c.y1;
            const int x2 = reversed ? c.x1 : c.x2, y2 = reversed ? c.y1 : c.y2;
            RasterClear(*drawn);
            RasterClear(*exact);
            RasterSegment(*drawn, {BLEND_NONE, 255}, x1, y1, x2, y2, kInk, 1);
            ExactLine(*exact, x1, y1, x2, y2);
            int differing = 0, inked = 0;
            for (int i = 0; i < kW * kH; ++i) {
                differing += drawn->pixels[i] != exact->pixels[i];
                inked += exact->pixels[i] == kInk;
            }
            EXPECT_EQ(differing, 0) << x1 << "," << y1 << " to " << x2 << "," << y2 << " (" << inked << " pixels)";
        }
    }
}

}  // namespace
