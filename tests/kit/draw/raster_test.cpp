// The rasteriser: exact blend arithmetic, what rectangles, segments and
// turned images cover, clipping of any coordinate, and the BMP layout.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/core/kit_state.h"
#include "kit/core/kit_core.h"
#include "kit/draw/raster.h"
#include "kit/files/bmp_file.h"
#include "kit/backends/virtual_backend.h"
#include "tests/support/game_fixture.h"

namespace {

constexpr int kW = Framebuffer::kWidth;
constexpr int kH = Framebuffer::kHeight;
// The digits cut off amount to about 3e-15. In the tests that turn by this value the texel centres
// land on pixel centres, half a pixel from the nearest texel edge, so the error cannot move a
// pixel.
constexpr double kPi = 3.14159265358979;

// The top byte stays zero, as it must to compare equal with framebuffer pixels. Arguments are not
// masked: a channel above 255 would run into its neighbour.
uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r << 16 | g << 8 | b; }
uint32_t Argb(uint32_t a, uint32_t rgb) { return a << 24 | rgb; }
// Returned signed, so that tests can compare a channel with plain int bounds.
int Channel(uint32_t p, int shift) { return int((p >> shift) & 0xFF); }

// round(x / 255), halves up, in plain arithmetic.
uint32_t RoundDiv255(uint32_t x) { return uint32_t(std::floor(x / 255.0 + 0.5)); }

// The blend of one channel written out from its definition.
uint32_t Reference(int mode, uint32_t p, uint32_t alpha, uint32_t s, uint32_t d) {
    // Rounding happens twice, here for the weight and below for the channel, and the tests expect
    // both. Image alpha 128 at param 128 gives 16384 / 255, so weight 64; then 200 over 100 is
    // (200 * 64 + 100 * 191) / 255 = 125. In none mode the parameter has no say.
    const uint32_t a = mode == BLEND_NONE ? alpha : RoundDiv255(alpha * p);
    // The destination keeps its full weight and the sum is cut at 255. For 200 at weight 128 over
    // 100, round(25600 / 255) = 100 is added, giving 200.
    if (mode == BLEND_ADD) return std::min<uint32_t>(255, d + RoundDiv255(s * a));
    // The two weights add up to 255, so the result cannot exceed 255 and needs no clamp.
    return RoundDiv255(s * a + d * (255 - a));
}

// Runs the three colour channels through Reference one by one and leaves the top byte zero; the
// top bytes of s and d are ignored, so an image pixel's alpha has to be passed separately.
uint32_t ReferencePixel(int mode, uint32_t p, uint32_t alpha, uint32_t s, uint32_t d) {
    uint32_t out = 0;
    for (int shift : {0, 8, 16}) out |= Reference(mode, p, alpha, Channel(s, shift), Channel(d, shift)) << shift;
    return out;
}

// The image comes back without PrepareImage having run. A test that wants the prepared copies
// edits the pixels first and prepares afterwards; the others draw the bare pixels.
Image MakeImage(int w, int h, uint32_t fill) {
    Image img;
    img.width = w;
    img.height = h;
    img.pixels.assign(size_t(w) * h, fill);
    return img;
}

// GoogleTest builds a new fixture for each test and SetUp clears the picture, so a test starts
// from colour 0. Tests that draw several shapes call RasterClear or Fill between them, because
// counts and coverage are taken over the whole screen.
class RasterTest : public ::testing::Test {
protected:
    void SetUp() override { RasterClear(*fb); }
    void Fill(uint32_t colour) { std::fill(fb->pixels, fb->pixels + kW * kH, colour); }
    // There is no bounds check: x must be in [0, kW) and y in [0, kH).
    uint32_t& At(int x, int y) { return fb->pixels[y * kW + x]; }
    // Pixels that differ from colour.
    int CountNot(uint32_t colour) const {
        int n = 0;
        for (uint32_t p : fb->pixels) n += p != colour;
        return n;
    }
    // True when exactly the pixels in [x0, x1) x [y0, y1) differ from the
    // background.
    ::testing::AssertionResult CoversExactly(int x0, int y0, int x1, int y1, uint32_t background) {
        // Checks both directions, a hole inside and a spill outside, and reports the first
        // mismatch in row order. It looks at whether a pixel changed, not at its colour, so the
        // shape must be drawn in something other than the background.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
                if (inside != (At(x, y) != background))
                    return ::testing::AssertionFailure() << "pixel " << x << "," << y << (inside ? " not drawn" : " drawn");
            }
        return ::testing::AssertionSuccess();
    }
    std::unique_ptr<Framebuffer> fb = std::make_unique<Framebuffer>();
};

// ---- blending ----

TEST_F(RasterTest, BlendFormulasOnOnePixel) {
    // src 200 over dst 100 in every channel.
    const uint32_t src = Rgb(200, 200, 200), dst = Rgb(100, 100, 100);
    // Source and destination are grey, so one expected value serves three channels. Alpha half:
    // (200 * 128 + 100 * 127) / 255 = 150.2, so 150. Image alpha 64 added: 200 * 64 / 255 = 50.2,
    // so 100 + 50 = 150.
    struct Case {
        const char* what;
        int mode, param, alpha;  // alpha < 0: a rectangle; otherwise an image pixel drawn transparent
        int expected;
    } cases[] = {
        {"none overwrites, param ignored", BLEND_NONE, 10, -1, 200},
        {"alpha half", BLEND_ALPHA, 128, -1, 150},
        {"alpha zero keeps dst", BLEND_ALPHA, 0, -1, 100},
        {"alpha full is src", BLEND_ALPHA, 255, -1, 200},
        {"add half", BLEND_ADD, 128, -1, 200},
        {"add saturates", BLEND_ADD, 255, -1, 255},
        {"add zero keeps dst", BLEND_ADD, 0, -1, 100},
        {"image alpha 128 at full param", BLEND_ALPHA, 255, 128, 150},
        {"image alpha 128 times param 128", BLEND_ALPHA, 128, 128, 125},
        {"image alpha in none mode", BLEND_NONE, 0, 128, 150},
        {"image alpha 64 added", BLEND_ADD, 255, 64, 150},
        {"image alpha 0 added", BLEND_ADD, 255, 0, 100},
        {"image alpha 0 in none mode", BLEND_NONE, 255, 0, 100},
    };
    for (const Case& c : cases) {
        // Without a fresh background each case would blend onto the result of the one before.
        Fill(dst);
        if (c.alpha < 0) {
            RasterRect(*fb, {c.mode, c.param}, 5, 5, 6, 6, src, true);
        } else {
            RasterImage(*fb, MakeImage(1, 1, Argb(uint32_t(c.alpha), src)), {c.mode, c.param}, 5, 5, true);
        }
        EXPECT_EQ(At(5, 5), Rgb(c.expected, c.expected, c.expected)) << c.what;
        // This is the pixel just right of both shapes: the rectangle's second corner is excluded
        // and the image is one pixel wide.
        EXPECT_EQ(At(6, 5), dst) << c.what << ": spilled";
    }
}

TEST_F(RasterTest, ImageDrawnOpaqueIgnoresItsAlpha) {
    Fill(Rgb(100, 100, 100));
    // Alpha 0 would leave the grey background in place if it were honoured, so seeing the source
    // colour proves that the last argument, false, switches it off.
    const Image img = MakeImage(2, 1, Argb(0, Rgb(200, 10, 30)));
    RasterImage(*fb, img, {BLEND_ALPHA, 255}, 0, 0, false);
    EXPECT_EQ(At(0, 0), Rgb(200, 10, 30));
    RasterImage(*fb, img, {BLEND_NONE, 255}, 3, 0, false);
    EXPECT_EQ(At(4, 0), Rgb(200, 10, 30));
}

TEST_F(RasterTest, ChannelsBlendSeparately) {
    Fill(Rgb(10, 250, 128));
    RasterRect(*fb, {BLEND_ADD, 255}, 0, 0, 1, 1, Rgb(250, 10, 200), true);
    // The sums are 260, 260 and 328, so each channel has to saturate. A carry out of one byte
    // would show up in its neighbour.
    EXPECT_EQ(At(0, 0), Rgb(255, 255, 255));
    Fill(Rgb(10, 250, 128));
    // 51 is a fifth of 255, which makes the results exact: red (255 * 51 + 10 * 204) / 255 = 59,
    // green 250 * 204 / 255 = 200, and blue stays 128 because both sides are equal.
    RasterRect(*fb, {BLEND_ALPHA, 51}, 0, 0, 1, 1, Rgb(255, 0, 128), true);
    EXPECT_EQ(At(0, 0), ReferencePixel(BLEND_ALPHA, 51, 255, Rgb(255, 0, 128), Rgb(10, 250, 128)));
}

TEST_F(RasterTest, RowsOfEveryLengthMatchTheFormula) {
    // Image rows and rectangle rows run four pixels at a time plus a tail;
    // every length from 1 to 13 at odd offsets checks both agree with the
    // definition, for random pixels.
    std::mt19937 rng(7);
    // The generator has a fixed seed, so a failing length and pixel can be reproduced by running
    // the test again.
    auto random = [&] { return uint32_t(rng()); };
    for (int mode : {BLEND_NONE, BLEND_ALPHA, BLEND_ADD}) {
        for (int len = 1; len <= 13; ++len) {
            const uint32_t p = random() % 256;
            Image img = MakeImage(len, 1, 0);
            // Full 32-bit values, so the alpha byte is random as well as the colour.
            for (uint32_t& px : img.pixels) px = random();
            const uint32_t colour = random() & 0xFFFFFF;
            uint32_t before[16];
            // The start moves with the length, from 4 to 16, so rows begin at different alignments
            // as well as having different tails.
            const int x0 = 3 + len;
            // Rows 7 and 8 get the same background, one for the image and one for the rectangle.
            // It is kept in before because the drawing overwrites it.
            for (int i = 0; i < len; ++i) At(x0 + i, 7) = At(x0 + i, 8) = before[i] = random() & 0xFFFFFF;
            const uint32_t after = random() & 0xFFFFFF;
            At(x0 + len, 7) = At(x0 + len, 8) = after;
            RasterImage(*fb, img, {mode, int(p)}, x0, 7, true);
            RasterRect(*fb, {mode, int(p)}, x0, 8, x0 + len, 9, colour, true);
            for (int i = 0; i < len; ++i) {
                const uint32_t s = img.pixels[i];
                const uint32_t want = ReferencePixel(mode, mode == BLEND_NONE ? 255 : p, s >> 24, s & 0xFFFFFF, before[i]);
                ASSERT_EQ(At(x0 + i, 7), want) << "image, mode " << mode << " length " << len << " pixel " << i;
                // In none mode a rectangle simply overwrites. In the other modes it behaves like
                // an image of alpha 255, for which the weight comes out as p itself.
                const uint32_t wantRect =
                    mode == BLEND_NONE ? colour : ReferencePixel(mode, p, 255, colour, before[i]);
                ASSERT_EQ(At(x0 + i, 8), wantRect) << "rect, mode " << mode << " length " << len << " pixel " << i;
            }
            // Nothing written past the row's end (the tails step two and one).
            for (int row : {7, 8}) ASSERT_EQ(At(x0 + len, row), after) << "mode " << mode << " length " << len;
        }
    }
}

TEST_F(RasterTest, CoverageRowsScaleTheBlend) {
    // Covers nothing, full, and two values between. Coverage 64 at parameter 128 has weight 8192 /
    // 255 = 32, so alpha gives (200 * 32 + 100 * 223) / 255 = 113 and add gives 100 + 25 = 125.
    const uint8_t coverage[4] = {0, 128, 255, 64};
    for (int mode : {BLEND_NONE, BLEND_ALPHA, BLEND_ADD}) {
        Fill(Rgb(100, 100, 100));
        RasterCoverageRow(&At(0, 0), coverage, 1, 4, Rgb(200, 200, 200), {mode, 128});
        // Coverage 0 must leave the background even in none mode, where a filled rectangle would
        // overwrite it.
        EXPECT_EQ(At(0, 0), Rgb(100, 100, 100)) << mode;
        for (int i = 1; i < 4; ++i) {
            // In none mode the coverage alone is the weight.
            const uint32_t a = mode == BLEND_NONE ? coverage[i] : RoundDiv255(coverage[i] * 128u);
            const uint32_t want = mode == BLEND_ADD ? std::min<uint32_t>(255, 100 + RoundDiv255(200 * a))
                                                    : RoundDiv255(200 * a + 100 * (255 - a));
            EXPECT_EQ(At(i, 0), Rgb(want, want, want)) << "mode " << mode << " coverage " << int(coverage[i]);
        }
    }
}

// ---- rectangles ----

TEST_F(RasterTest, RectangleCornersIncludeFirstExcludeSecond) {
    RasterRect(*fb, {BLEND_NONE, 255}, 0, 0, kW, kH, Rgb(1, 2, 3), true);
    EXPECT_EQ(CountNot(Rgb(1, 2, 3)), 0) << "(0,0)-(700,550) must cover the screen";

    RasterClear(*fb);
    RasterRect(*fb, {BLEND_NONE, 255}, 10, 20, 15, 23, Rgb(9, 9, 9), true);
    EXPECT_TRUE(CoversExactly(10, 20, 15, 23, 0));

    RasterClear(*fb);
    // The corners have to be put in order before the second one is excluded: this covers rows kH -
    // 32 to kH - 1, the same as if the top had come first.
    RasterRect(*fb, {BLEND_NONE, 255}, 0, kH, kW, kH - 32, Rgb(9, 9, 9), true);  // corners given bottom first
    EXPECT_TRUE(CoversExactly(0, kH - 32, kW, kH, 0));

    RasterClear(*fb);
    RasterRect(*fb, {BLEND_NONE, 255}, 10, 20, 10, 30, Rgb(9, 9, 9), true);
    EXPECT_EQ(CountNot(0), 0) << "an empty rectangle draws nothing";
}

TEST_F(RasterTest, OutlineIsTheInnerBorderBlendedOnce) {
    Fill(Rgb(100, 100, 100));
    // Half alpha makes double drawing visible: one pass over 100 gives 150, a second would give
    // 175. The corners, which belong to a row and a column, are where that would happen.
    RasterRect(*fb, {BLEND_ALPHA, 128}, 5, 5, 15, 12, Rgb(200, 200, 200), false);
    const uint32_t once = Rgb(150, 150, 150);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool border = x >= 5 && x < 15 && y >= 5 && y < 12 && (x == 5 || x == 14 || y == 5 || y == 11);
            EXPECT_EQ(At(x, y), border ? once : Rgb(100, 100, 100)) << x << "," << y;
        }
    // Reversed corners give the same outline.
    RasterClear(*fb);
    RasterRect(*fb, {BLEND_NONE, 255}, 15, 12, 5, 5, Rgb(1, 1, 1), false);
    // The box is 10 wide and 7 tall: two full rows of 10, and two columns of 5 once their corners
    // are counted with the rows.
    EXPECT_EQ(CountNot(0), 2 * 10 + 2 * 5);
    // One pixel wide or tall.
    RasterClear(*fb);
    // The left and right sides are the same column here. Drawing it for both would add 10 twice
    // and leave 20.
    RasterRect(*fb, {BLEND_ADD, 255}, 30, 30, 31, 34, Rgb(10, 10, 10), false);
    EXPECT_TRUE(CoversExactly(30, 30, 31, 34, 0));
    EXPECT_EQ(At(30, 31), Rgb(10, 10, 10)) << "a one-pixel column is drawn once";
    RasterClear(*fb);
    RasterRect(*fb, {BLEND_ADD, 255}, 30, 40, 34, 41, Rgb(10, 10, 10), false);
    EXPECT_TRUE(CoversExactly(30, 40, 34, 41, 0));
    EXPECT_EQ(At(31, 40), Rgb(10, 10, 10)) << "a one-pixel row is drawn once";
}

// ---- segments ----

TEST_F(RasterTest, SegmentsCoverTheirThickness) {
    struct Case {
        int x1, y1, x2, y2, thickness;
        // The end point is excluded in the direction of drawing, so 10 to 20 covers x 10 to 19
        // while 20 to 10 covers 11 to 20. An even thickness puts its spare row on the side of
        // smaller y: thickness 2 at y 100 covers rows 99 and 100.
        int rx0, ry0, rx1, ry1;  // the covered rectangle
    } cases[] = {
        {10, 100, 20, 100, 1, 10, 100, 20, 101},  // end point left out
        {20, 100, 10, 100, 1, 11, 100, 21, 101},
        {10, 100, 20, 100, 2, 10, 99, 20, 101},
        {10, 100, 20, 100, 3, 10, 99, 20, 102},
        {50, 10, 50, 30, 3, 49, 10, 52, 30},
        {50, 30, 50, 10, 3, 49, 10, 52, 30},
        {0, 300, 700, 300, 3, 0, 299, 700, 302},
    };
    for (const Case& c : cases) {
        RasterClear(*fb);
        RasterSegment(*fb, {BLEND_NONE, 255}, c.x1, c.y1, c.x2, c.y2, Rgb(255, 255, 255), c.thickness);
        EXPECT_TRUE(CoversExactly(c.rx0, c.ry0, c.rx1, c.ry1, 0))
            << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2 << " thickness " << c.thickness;
    }
}

TEST_F(RasterTest, DiagonalSegments) {
    RasterSegment(*fb, {BLEND_NONE, 255}, 100, 100, 200, 150, Rgb(255, 255, 255), 1);
    EXPECT_EQ(CountNot(0), 100) << "one pixel per step along the longer axis";
    for (int x = 100; x < 200; ++x) {
        // The shorter axis rounds halves up: at x 101 the line is at 100.5, so row 101 is drawn.
        // With the count above fixed at 100, finding these 100 pixels also rules out any others.
        const int y = int(std::floor(100 + (x - 100) * 0.5 + 0.5));
        EXPECT_NE(At(x, y), 0u) << x;
    }

    // Thickness 3 at 45 degrees: every pixel centre within 1.5 of the line
    // (between its ends) is covered, and nothing farther than that.
    RasterClear(*fb);
    RasterSegment(*fb, {BLEND_NONE, 255}, 100, 100, 200, 200, Rgb(255, 255, 255), 3);
    for (int y = 90; y < 210; ++y)
        for (int x = 90; x < 210; ++x) {
            // The offset from the first end, rotated by 45 degrees: along runs down the line,
            // across is the distance from it. Pixel (101, 100) has across 0.71 and must be drawn;
            // (103, 100) has 2.12 and must stay blank.
            const double along = ((x - 100) + (y - 100)) / std::sqrt(2.0);
            const double across = std::fabs((x - 100) - (y - 100)) / std::sqrt(2.0);
            // The line is about 141.4 long, so this leaves out the pixels close to either end.
            if (along < 0.5 || along > 140) continue;  // the cut ends
            if (across < 1.4) {
                EXPECT_NE(At(x, y), 0u) << x << "," << y;
            } else if (across > 1.6) {
                EXPECT_EQ(At(x, y), 0u) << x << "," << y;
            }
        }
}

TEST_F(RasterTest, JoinedThinSegmentsAddTheirJointOnce) {
    const BlendState add{BLEND_ADD, 255};
    // The first segment leaves out its end (20, 15) and the second draws it as its start. If both
    // drew it, the green there would be 200 and a trail of joined segments would show bright dots.
    RasterSegment(*fb, add, 10, 10, 20, 15, Rgb(0, 100, 0), 1);
    RasterSegment(*fb, add, 20, 15, 30, 10, Rgb(0, 100, 0), 1);
    EXPECT_EQ(At(20, 15), Rgb(0, 100, 0));
    RasterSegment(*fb, add, 40, 40, 40, 40, Rgb(0, 100, 0), 3);
    RasterSegment(*fb, add, 40, 40, 40, 40, Rgb(0, 100, 0), 1);
    EXPECT_EQ(At(40, 40), 0u) << "a segment of no length draws nothing";
}

// ---- transformed images ----

// A w x h image whose texel (i, j) has a colour of its own.
Image NumberedImage(int w, int h) {
    // Red grows with the column and green with the row, so a swapped, mirrored or shifted texel is
    // noticed. No texel is black, which keeps them distinct from a cleared screen. Above 13
    // columns or rows a channel would pass 255.
    Image img = MakeImage(w, h, 0);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) img.pixels[j * w + i] = Argb(255, Rgb(10 + 20 * i, 10 + 20 * j, 77));
    // Has to come after the last pixel is written, since it prepares the image from the pixels as
    // they are now.
    PrepareImage(img);
    return img;
}

// Drops the alpha byte, because framebuffer pixels are compared with a zero top byte.
uint32_t TexelColour(const Image& img, int i, int j) { return img.pixels[j * img.width + i] & 0xFFFFFF; }

TEST_F(RasterTest, UnturnedImageLandsItsPivotOnThePoint) {
    const Image img = NumberedImage(4, 2);
    // The point is (50, 60) and the pivot (3, 1), so the image's top-left corner lands at (47,
    // 59). The count below then shows that nothing but the 4 x 2 texels was drawn.
    RasterImageTransformed(*fb, img, {BLEND_ALPHA, 255}, 50, 60, 3, 1, 1, 1, 0, true, false);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 4; ++i) EXPECT_EQ(At(47 + i, 59 + j), TexelColour(img, i, j)) << i << "," << j;
    EXPECT_EQ(CountNot(0), 8);
}

TEST_F(RasterTest, QuarterTurnClockwiseSendsRightToDown) {
    // About the centre (2, 1) at (50, 50): texel (i, j) has its centre at
    // (50.5 - j, 48.5 + i), the centre of pixel (50 - j, 48 + i).
    const Image img = NumberedImage(4, 2);
    // With y pointing down, a positive angle turns clockwise. Texel (0, 0) lands on pixel (50, 48)
    // and texel (3, 1) on (49, 51).
    RasterImageTransformed(*fb, img, {BLEND_ALPHA, 255}, 50, 50, 2, 1, 1, 1, kPi / 2, true, false);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 4; ++i) EXPECT_EQ(At(50 - j, 48 + i), TexelColour(img, i, j)) << i << "," << j;
}

TEST_F(RasterTest, FlipMirrorsAboutThePivot) {
    const Image img = NumberedImage(4, 2);
    // Mirroring happens about the pivot, not the image's left edge: with the pivot at column 2,
    // texel column 0 lands on x 51 and column 3 on x 48.
    RasterImageTransformed(*fb, img, {BLEND_ALPHA, 255}, 50, 60, 2, 1, 1, 1, 0, true, true);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 4; ++i) EXPECT_EQ(At(51 - i, 59 + j), TexelColour(img, i, j)) << i << "," << j;
    // Flipped and half turned is mirrored top to bottom.
    RasterClear(*fb);
    // The half turn reverses both axes and so undoes the mirroring in x. Columns run from 48
    // upwards again, while row 0 lands on y 60 and row 1 on y 59.
    RasterImageTransformed(*fb, img, {BLEND_ALPHA, 255}, 50, 60, 2, 1, 1, 1, kPi, true, true);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 4; ++i) EXPECT_EQ(At(48 + i, 60 - j), TexelColour(img, i, j)) << i << "," << j;
}

TEST_F(RasterTest, ScaledAndTurnedPivotStaysOnThePoint) {
    // Texel (3, 5) red, the rest blue; scaled by 8 and turned 0.5 rad about
    // the texel's top-left corner, the red square's centre is the point
    // plus the turned (4, 4).
    Image img = MakeImage(9, 9, Argb(255, Rgb(0, 0, 255)));
    img.pixels[5 * 9 + 3] = Argb(255, Rgb(255, 0, 0));
    PrepareImage(img);
    const double angle = 0.5, x = 300, y = 200;
    RasterImageTransformed(*fb, img, {BLEND_ALPHA, 255}, x, y, 3, 5, 8, 8, angle, true, false);
    // Half of the scaled texel is 4 pixels each way. Turned by 0.5 that becomes about (1.6, 5.4),
    // so the centre is near (301.6, 205.4).
    const double cx = x + 4 * std::cos(angle) - 4 * std::sin(angle);
    const double cy = y + 4 * std::sin(angle) + 4 * std::cos(angle);
    const uint32_t centre = At(int(cx), int(cy));
    // The bounds allow for a little of the neighbouring blue at the centre. Two texels away there
    // is blue all round, so that check can be exact.
    EXPECT_GE(Channel(centre, 16), 230) << "red square centre";
    EXPECT_LE(Channel(centre, 0), 25);
    // Two texels away along the image's x axis it is blue.
    const uint32_t away = At(int(cx + 16 * std::cos(angle)), int(cy + 16 * std::sin(angle)));
    EXPECT_EQ(away, Rgb(0, 0, 255));
    // Scale 2 doubles the image's extent.
    RasterClear(*fb);
    // Scaled to 20 x 20 about its centre, the image spans 90 to 110 both ways. The tiny angle
    // shifts its edges by about a thousandth of a pixel, far less than the distance from the
    // checked pixels to an edge.
    RasterImageTransformed(*fb, MakeImage(10, 10, Argb(255, Rgb(0, 255, 0))), {BLEND_ALPHA, 255}, 100, 100, 5, 5, 2,
                           2, 0.0001, true, false);
    EXPECT_EQ(At(91, 100), Rgb(0, 255, 0));
    EXPECT_EQ(At(108, 108), Rgb(0, 255, 0));
    EXPECT_EQ(At(87, 100), 0u);
    EXPECT_EQ(At(100, 112), 0u);
}

TEST_F(RasterTest, TurnedImagesBlendAndKeepTransparency) {
    // Transparent texels stay invisible when turned; an opaque drawing shows
    // them; the additive mode only adds.
    Image img = MakeImage(8, 8, Argb(0, Rgb(255, 0, 0)));
    for (int j = 2; j < 6; ++j)
        for (int i = 2; i < 6; ++i) img.pixels[j * 8 + i] = Argb(255, Rgb(0, 200, 0));
    PrepareImage(img);
    Fill(Rgb(0, 0, 100));
    RasterImageTransformed(*fb, img, {BLEND_ALPHA, 255}, 100, 100, 4, 4, 1, 1, 0.3, true, false);
    // Neither the background nor the opaque texels contain red, so any red on screen must have
    // come from a texel of alpha 0, including one mixed in along the green square's edge.
    for (uint32_t p : fb->pixels) ASSERT_EQ(Channel(p, 16), 0) << "a transparent texel showed";
    EXPECT_EQ(At(100, 100), Rgb(0, 200, 0));

    Fill(Rgb(0, 0, 100));
    RasterImageTransformed(*fb, img, {BLEND_ALPHA, 255}, 100, 100, 4, 4, 1, 1, 0.3, false, false);
    // Turned back about the pivot, this pixel's centre falls near (3.7, 1.5) in the image, in the
    // clear border above the green square that starts at row 2.
    EXPECT_EQ(At(100, 97), Rgb(255, 0, 0)) << "drawn opaque, the hidden texels show";

    Fill(Rgb(0, 0, 100));
    RasterImageTransformed(*fb, img, {BLEND_ADD, 255}, 100, 100, 4, 4, 1, 1, 0.3, true, false);
    // The visible texels have no blue, so the background's 100 must survive in each pixel, under
    // the square as well as around it.
    for (uint32_t p : fb->pixels) ASSERT_EQ(Channel(p, 0), 100) << "additive drawing changed another channel";
    EXPECT_EQ(At(100, 100), Rgb(0, 200, 100));

    // The same drawing from an image without its premultiplied copy.
    Image plain = img;
    // Drops the premultiplied copy but keeps the pixels, then draws onto an identical background.
    // The two ways of drawing must agree to the last byte, not just roughly.
    plain.premultiplied.clear();
    auto other = std::make_unique<Framebuffer>();
    std::fill(other->pixels, other->pixels + kW * kH, Rgb(0, 0, 100));
    RasterImageTransformed(*other, plain, {BLEND_ADD, 255}, 100, 100, 4, 4, 1, 1, 0.3, true, false);
    EXPECT_EQ(std::memcmp(other->pixels, fb->pixels, sizeof fb->pixels), 0);
}

// ---- clipping ----

TEST_F(RasterTest, FarCoordinatesAreClippedNotLooped) {
    const BlendState add{BLEND_ADD, 255};
    // Values on and just beyond the screen's borders, and extremes whose difference does not fit
    // in an int: INT_MAX - INT_MIN needs 33 bits signed, so lengths have to be worked out in a
    // wider type.
    const int far[] = {INT_MIN, -1000000000, -1, 0, 349, 699, 700, 1000000000, INT_MAX};
    for (int a : far)
        for (int b : far)
            for (int t : {1, 2, 3}) {
                RasterSegment(*fb, add, a, b, b, a, Rgb(1, 1, 1), t);
                RasterSegment(*fb, add, a, a, b, b, Rgb(1, 1, 1), t);
                RasterSegment(*fb, add, 10, 10, a, b, Rgb(1, 1, 1), t);
            }
    for (int a : far)
        for (int b : far) {
            RasterRect(*fb, add, a, b, b, a, Rgb(1, 1, 1), true);
            RasterRect(*fb, add, a, a, b, b, Rgb(1, 1, 1), false);
            RasterImage(*fb, MakeImage(3, 3, 0xFFFFFFFF), add, a, b, true);
        }
    // Thickness at both ends of int, with a segment of no length and with one that has a
    // direction.
    RasterSegment(*fb, add, 0, 0, 0, 0, 0, INT_MAX);
    RasterSegment(*fb, add, 0, 0, 100, 100, 0, INT_MIN);

    const Image img = NumberedImage(4, 4);
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    // Goes through position, pivot, both scales and angle in turn. A scale of 0 has no inverse,
    // 1e-300 has an enormous one, and infinity or NaN cannot be converted to a pixel coordinate.
    const double odd[] = {-1e300, -2147483648.0, -0.5, 0, 1e-300, 3, 2147483647.0, 1e300, inf, -inf, nan};
    for (double v : odd) {
        RasterImageTransformed(*fb, img, add, v, 10, 2, 2, 1, 1, 0.5, true, false);
        RasterImageTransformed(*fb, img, add, 10, 10, v, 2, 1, 1, 0.5, true, false);
        RasterImageTransformed(*fb, img, add, 10, 10, 2, 2, v, 1, 0.5, true, false);
        RasterImageTransformed(*fb, img, add, 10, 10, 2, 2, 1, v, 0.5, true, true);
        RasterImageTransformed(*fb, img, add, 10, 10, 2, 2, 1, 1, v, true, false);
        RasterImageTransformed(*fb, img, add, v, v, 2, 2, 1, 1, 0, true, false);
    }
    // An image with no pixels must be accepted by both ways of drawing.
    RasterImage(*fb, Image{}, add, 0, 0, true);
    RasterImageTransformed(*fb, Image{}, add, 0, 0, 0, 0, 2, 2, 1, true, false);
    // No pixels are compared above. Passing means that the calls came back, without a crash and
    // without stepping through billions of off-screen pixels.
    SUCCEED();
}

TEST_F(RasterTest, ClippedShapesKeepTheirOnScreenPixels) {
    // A line from far away crosses the screen on the same pixels as the
    // exact line: y = x.
    RasterSegment(*fb, {BLEND_NONE, 255}, -1000000000, -1000000000, 1000000000, 1000000000, Rgb(9, 9, 9), 1);
    // The screen is wider than tall, so the diagonal leaves through the bottom edge after one
    // pixel in each of the kH rows.
    EXPECT_EQ(CountNot(0), kH);
    for (int i = 0; i < kH; ++i) EXPECT_EQ(At(i, i), Rgb(9, 9, 9)) << i;

    RasterClear(*fb);
    // The length, 4294967295, does not fit in an int, yet the three rows must still run unbroken
    // from edge to edge.
    RasterSegment(*fb, {BLEND_NONE, 255}, INT_MIN, 200, INT_MAX, 200, Rgb(9, 9, 9), 3);
    EXPECT_TRUE(CoversExactly(0, 199, kW, 202, 0));

    RasterClear(*fb);
    RasterRect(*fb, {BLEND_NONE, 255}, INT_MIN, INT_MIN, INT_MAX, INT_MAX, Rgb(9, 9, 9), true);
    EXPECT_EQ(CountNot(Rgb(9, 9, 9)), 0);
    RasterClear(*fb);
    RasterRect(*fb, {BLEND_NONE, 255}, INT_MIN, INT_MIN, INT_MAX, INT_MAX, Rgb(9, 9, 9), false);
    EXPECT_EQ(CountNot(0), 0) << "the outline lies off screen";
    // Of this outline only the top row and the right side are on screen.
    RasterRect(*fb, {BLEND_NONE, 255}, -10, 5, 10, INT_MAX, Rgb(9, 9, 9), false);
    // The top row shows x 0 to 9, ten pixels. The right side, at x 9, adds rows 6 to kH - 1; row 5
    // is already counted with the top. The left side and the bottom are off screen.
    EXPECT_EQ(CountNot(0), 10 + (kH - 6));
    EXPECT_EQ(At(0, 5), Rgb(9, 9, 9));
    EXPECT_EQ(At(9, kH - 1), Rgb(9, 9, 9));
    EXPECT_EQ(At(0, 6), 0u);

    RasterClear(*fb);
    RasterSegment(*fb, {BLEND_NONE, 255}, 0, 275, kW, 275, Rgb(9, 9, 9), INT_MAX);
    EXPECT_EQ(CountNot(Rgb(9, 9, 9)), 0) << "a thickness beyond the screen covers it";

    RasterClear(*fb);
    RasterImage(*fb, NumberedImage(4, 4), {BLEND_NONE, 255}, -2, kH - 1, true);
    EXPECT_TRUE(CoversExactly(0, kH - 1, 2, kH, 0));
    // Two columns are cut off on the left, so the first visible pixel must be texel column 2.
    // Clipping the destination without moving the source along would show column 0 here.
    EXPECT_EQ(At(0, kH - 1), TexelColour(NumberedImage(4, 4), 2, 0));
}

// A mostly clear image of short soft runs between clear gaps of eight or
// more pixels (the shortest a clear run gets), some rows ending in a
// stretch a few pixels before the edge, one starting on a soft pixel, one
// all clear: the kind of picture whose non-clear pixels are kept packed.
Image SparseImage(int w, int h, std::mt19937& rng) {
    Image img = MakeImage(w, h, 0);
    for (int y = 0; y < h; ++y) {
        // Row 3 is left as MakeImage filled it, fully clear.
        if (y == 3) continue;
        uint32_t* row = img.pixels.data() + y * w;
        int x = y == 5 ? 0 : int(rng() % 9);
        while (x < w) {
            // A run starts with 1 to 5 soft pixels, and about one in four goes on with 8 to 12
            // opaque ones.
            const int soft = 1 + int(rng() % 5), hard = rng() % 4 == 0 ? 8 + int(rng() % 5) : 0;
            // The language leaves open which of the two rng calls runs first, so the picture may
            // differ between compilers. The test is not affected, as it computes what it expects
            // from this same image.
            for (int i = 0; i < soft + hard && x < w; ++i, ++x)
                row[x] = Argb(i < soft ? 1 + rng() % 254 : 255, rng() & 0xFFFFFF);
            // Gaps are 8 to 67 pixels long, but 8 to 10 in each eighth row, so that runs separated
            // by the shortest gaps are well represented.
            x += 8 + int(rng() % (y % 8 == 0 ? 3 : 60));
        }
        // Rows 2, 9, 16 and 23 get soft pixels in columns w - 4 to w - 2, so a run can stop one
        // pixel short of the right edge.
        if (y % 7 == 2)
            for (int x = w - 4; x < w - 1; ++x) row[x] = Argb(1 + rng() % 254, rng() & 0xFFFFFF);
    }
    PrepareImage(img);
    return img;
}

TEST_F(RasterTest, SparseImagesBlendEveryPixelByTheFormula) {
    // The packed pixels must give what the formula gives for every pixel of
    // the image, wherever it is clipped, in every blend, on both wide and
    // narrow paths, drawn as it is and mirrored.
    std::mt19937 rng(11);
    const Image img = SparseImage(131, 29, rng);
    // If the image were not packed, the comparisons below could still pass while exercising a
    // different path.
    ASSERT_FALSE(img.packed.empty()) << "the fixture no longer takes the packed path";
    std::vector<uint32_t> background(size_t(kW) * kH);
    for (uint32_t& p : background) p = rng() & 0xFFFFFF;
    // One place is wholly on screen. The others cut the left by 30 and 9 columns, the right after
    // 50 and 80, the top by 10 rows, the bottom after 7, and two opposite corners. The horizontal
    // cuts can fall inside a run or a gap.
    const struct {
        int x, y;
    } places[] = {{300, 200}, {-30, 100}, {-9, 40}, {kW - 50, 300}, {kW - 80, 10},
                  {200, -10}, {400, kH - 7}, {-20, -5}, {kW - 40, kH - 9}};
    const BlendState blends[] = {{BLEND_ALPHA, 255}, {BLEND_ALPHA, 97}, {BLEND_ADD, 50}, {BLEND_ADD, 255},
                                 {BLEND_NONE, 255}};
    // The switch applies to later drawing too, whatever the framebuffer, so the earlier setting is
    // kept here and put back after the loops.
    const bool wasWide = RasterAllowAvx2(true);
    for (bool wide : {true, false}) {
        RasterAllowAvx2(wide);
        for (bool flip : {false, true})
            for (const auto& at : places)
                for (const BlendState& blend : blends) {
                    // The expected value is computed from the untouched background, so each
                    // drawing has to start from it.
                    std::copy(background.begin(), background.end(), fb->pixels);
                    // With pivot (0, 0) a mirrored image's left edge lands a width left of x.
                    RasterImageTransformed(*fb, img, blend, at.x + (flip ? img.width : 0), at.y, 0, 0, 1, 1, 0, true,
                                           flip);
                    for (int y = 0; y < kH; ++y)
                        for (int x = 0; x < kW; ++x) {
                            const int i = x - at.x, j = y - at.y;
                            uint32_t want = background[size_t(y) * kW + x];
                            if (i >= 0 && i < img.width && j >= 0 && j < img.height) {
                                // Mirrored, the leftmost screen column shows the last image
                                // column: with width 131, i = 0 reads column 130.
                                const uint32_t s = img.pixels[size_t(j) * img.width + (flip ? img.width - 1 - i : i)];
                                // A clear pixel has weight 0 and gives back the background in all
                                // three modes, which is why a path that skips clear runs can match
                                // the formula exactly.
                                want = ReferencePixel(blend.mode, uint32_t(blend.param), s >> 24, s & 0xFFFFFF, want);
                            }
                            ASSERT_EQ(At(x, y), want) << (wide ? "wide" : "narrow") << (flip ? " mirrored" : "")
                                                      << " at " << at.x << "," << at.y << " blend " << blend.mode
                                                      << "/" << blend.param << ": pixel " << x << "," << y;
                        }
                }
    }
    RasterAllowAvx2(wasWide);
}

// ---- screenshots ----

TEST_F(RasterTest, BmpIsBottomUp24BitBgr) {
    TempWorkFolder folder(false);
    // Three corners with different values in each channel, enough to tell a flipped row order, a
    // mirrored row and swapped red and blue apart.
    At(0, 0) = Rgb(1, 2, 3);
    At(kW - 1, 0) = Rgb(4, 5, 6);
    At(0, kH - 1) = Rgb(7, 8, 9);
    ASSERT_TRUE(SaveBmp(*fb, 0, 0, kW, kH, "shot.bmp"));
    const std::string b = folder.read("shot.bmp");
    auto u32 = [&](size_t at) {
        // Each byte goes through uint8_t first, since char may be signed and would extend its sign
        // into the higher bytes. Putting the bytes together by hand also makes the result
        // independent of the machine's byte order.
        return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
               uint32_t(uint8_t(b[at + 3])) << 24;
    };
    const size_t rowBytes = kW * 3;  // 2100, already a multiple of 4
    // A 14-byte file header and a 40-byte info header come before the pixels: 54 + 2100 * 550 =
    // 1155054 bytes.
    ASSERT_EQ(b.size(), 54 + rowBytes * kH);
    EXPECT_EQ(b.substr(0, 2), "BM");
    // In the BMP headers, byte 2 holds the file size, 10 the offset of the pixels, 18 the width,
    // 22 the height and 28 the bits per pixel.
    EXPECT_EQ(u32(2), b.size());
    EXPECT_EQ(u32(10), 54u);
    EXPECT_EQ(u32(18), uint32_t(kW));
    EXPECT_EQ(u32(22), uint32_t(kH)) << "positive height: rows bottom-up";
    EXPECT_EQ(uint8_t(b[28]), 24);
    auto pixel = [&](int x, int y) {  // as blue, green, red bytes
        // The bottom row is stored first: (0, kH - 1) is at byte 54, while (0, 0) is 549 rows
        // further on, at 1152954.
        const size_t at = 54 + rowBytes * (kH - 1 - y) + 3 * x;
        return std::string(b, at, 3);
    };
    EXPECT_EQ(pixel(0, 0), std::string("\x03\x02\x01", 3));
    EXPECT_EQ(pixel(kW - 1, 0), std::string("\x06\x05\x04", 3));
    EXPECT_EQ(pixel(0, kH - 1), std::string("\x09\x08\x07", 3));
    // A file that cannot be created has to be reported through the return value.
    EXPECT_FALSE(SaveBmp(*fb, 0, 0, kW, kH, "no-such-folder/shot.bmp"));
}

// ---- through the kit ----

class KitDrawTest : public ::testing::Test {
protected:
    // The order matters: the backend takes its options when it is built, and it has to be
    // installed before KitInit runs. The kit is handed a plain pointer, so the fixture keeps
    // ownership.
    void SetUp() override {
        VirtualBackend::Options o;
        o.drawPixels = true;
        backend = std::make_unique<VirtualBackend>(o);
        KitUseBackend(backend.get());
        ASSERT_EQ(KitInit(), 0);
    }
    void TearDown() override {
        // The kit is shut down while its backend is still installed, and then the pointer is taken
        // away, before the fixture destroys the backend it points to.
        KitEnd();
        KitUseBackend(nullptr);
    }
    // The drawn picture, queued drawings and all.
    uint32_t At(int x, int y) { return KitShownPicture().pixels[y * kW + x]; }
    std::unique_ptr<VirtualBackend> backend;
};

TEST_F(KitDrawTest, BlendParameterIsClamped) {
    DrawRect(0, 0, kW, kH, MakeColor(100, 100, 100), 1);
    // -40 is clamped to 0, so white gets no weight and the grey of 100 stays.
    SetBlendMode(BLEND_ALPHA, -40);
    DrawRect(0, 0, 10, 10, MakeColor(255, 255, 255), 1);
    EXPECT_EQ(At(5, 5), Rgb(100, 100, 100)) << "a negative parameter draws nothing";
    SetBlendMode(BLEND_ADD, 1000);
    // 300 wraps to 44 and -1 to 255, while the parameter 1000 is clamped to 255. Added to 100 this
    // gives 200, 144 and 355, the last cut to 255. Row 20 lies below the rectangle drawn before.
    DrawSegment(0, 20, 10, 20, MakeColor(100, 300, -1), 1);
    EXPECT_EQ(At(5, 20), Rgb(200, 144, 255)) << "above 255 adds in full; colours wrap modulo 256";
}

}  // namespace
