// Where the 700 x 550 picture goes in windows of any size, the mouse
// mapped back, the CPU scaler that fills the window, and the choice between
// it and SDL's renderer.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "kit/backends/window/cpu_scaler.h"
#include "kit/backends/window/letterbox.h"
#include "kit/backends/sdl/present_path.h"
#include "tests/support/game_fixture.h"

namespace {

// The picture's size, which every expected number below is worked out from. Changing either
// constant means reworking the tables by hand, as their boxes and mouse positions are written out
// as plain numbers.
constexpr int kW = 700;
constexpr int kH = 550;

// wholeOnly is what the caller asks and want.wholeNumber is what comes back, and the two can
// differ: 700 x 550 is a whole scale without being asked for, while 350 x 275 asks for one and
// gets a fraction, as not even 1x fits.
struct FitCase {
    const char* what;
    int windowW, windowH;
    bool wholeOnly;
    Letterbox want;
};

}  // namespace

// The tighter side sets the scale, the other is rounded to the nearest pixel, and an odd leftover
// pixel goes to the right or bottom bar. For 1920 x 1080 the height decides: 1080 * 700 / 550 is
// 1374.5, so the width is 1375, and the 545 columns left over split into 272 and 273.
TEST(WindowLetterbox, FitsEveryWindowWithTheAspectKeptAndCentred) {
    const FitCase cases[] = {
        {"1x exactly", 700, 550, false, {0, 0, 700, 550, true}},
        {"2x exactly", 1400, 1100, false, {0, 0, 1400, 1100, true}},
        {"3x with side bars", 2200, 1650, false, {50, 0, 2100, 1650, true}},
        {"fractional, 1080p", 1920, 1080, false, {272, 0, 1375, 1080, false}},
        {"1080p, whole numbers only: 2x is too tall", 1920, 1080, true, {610, 265, 700, 550, true}},
        {"tall", 700, 1200, false, {0, 325, 700, 550, true}},
        {"very tall", 300, 2000, false, {0, 882, 300, 236, false}},
        {"wide", 3000, 550, false, {1150, 0, 700, 550, true}},
        {"wide, fractional", 3000, 800, false, {991, 0, 1018, 800, false}},
        {"smaller than 1x, whole numbers asked", 350, 275, true, {0, 0, 350, 275, false}},
        {"tiny", 7, 3, false, {1, 0, 4, 3, false}},
        {"one pixel", 1, 1, false, {0, 0, 1, 1, false}},
        {"nothing", 0, 0, false, {0, 0, 0, 0, false}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Letterbox b = FitPicture(c.windowW, c.windowH, kW, kH, c.wholeOnly);
        const Letterbox& want = c.want;
        EXPECT_EQ(b.x, want.x);
        EXPECT_EQ(b.y, want.y);
        EXPECT_EQ(b.width, want.width);
        EXPECT_EQ(b.height, want.height);
        EXPECT_EQ(b.wholeNumber, want.wholeNumber);
        if (b.width > 0) {
            // Inside the window, bars equal within a pixel, aspect within a pixel.
            EXPECT_LE(b.x + b.width, c.windowW);
            EXPECT_LE(b.y + b.height, c.windowH);
            EXPECT_LE(std::abs((c.windowW - b.width - b.x) - b.x), 1);
            EXPECT_LE(std::abs((c.windowH - b.height - b.y) - b.y), 1);
            // The aspect compared by cross-multiplying, without division: a height off by one
            // pixel moves the difference by 700, a width by 550. For 1375 x 1080 it is 756250 -
            // 756000 = 250.
            EXPECT_LE(std::abs(b.width * kH - b.height * kW), std::max(kW, kH));
        }
    }
}

// Positions are taken relative to the box, scaled back and rounded down. In the 1920 x 1080
// window, x 959 is 687 into the box, and 687 * 700 / 1375 = 349.7 gives 349. Over a bar the result
// is false, but the position is still written, clipped to the nearest picture edge: at 2200 x 1650
// the box covers x 50 to 2149, so 49 gives 0 and 2150 gives 699.
TEST(WindowLetterbox, MousePositionsMapBackToThePicture) {
    struct Case {
        int windowW, windowH, x, y;
        bool inside;
        int px, py;
    };
    const Case cases[] = {
        {700, 550, 0, 0, true, 0, 0},          {700, 550, 699, 549, true, 699, 549},
        {1400, 1100, 3, 5, true, 1, 2},        {1400, 1100, 1399, 1099, true, 699, 549},
        {2200, 1650, 49, 10, false, 0, 3},     {2200, 1650, 50, 10, true, 0, 3},
        {2200, 1650, 2150, 10, false, 699, 3}, {1920, 1080, 272 + 687, 540, true, 349, 275},
        {3000, 550, 1500, 275, true, 350, 275}, {700, 1200, 350, 100, false, 350, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.windowW) + "x" + std::to_string(c.windowH) + " at " + std::to_string(c.x) +
                     "," + std::to_string(c.y));
        const Letterbox b = FitPicture(c.windowW, c.windowH, kW, kH, false);
        // No case expects -1, so an output left unwritten fails the test.
        int px = -1, py = -1;
        EXPECT_EQ(WindowToPicture(b, kW, kH, c.x, c.y, px, py), c.inside);
        EXPECT_EQ(px, c.px);
        EXPECT_EQ(py, c.py);
    }
}

namespace {

// Neighbours differ along both axes, red by 7 modulo 256 for each column and green by 1 for each
// row, so a copy shifted by one pixel shows up. Pixel (1, 2) is 0x070203.
std::vector<uint32_t> Pattern() {
    std::vector<uint32_t> p(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) p[size_t(y) * kW + x] = uint32_t((x * 7) & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | uint32_t((x ^ y) & 0xFF);
    return p;
}

}  // namespace

TEST(WindowScaler, WholeNumberScalesRepeatEachPixelExactlyWithBlackBars) {
    const std::vector<uint32_t> src = Pattern();
    CpuScaler scaler;
    for (int k : {1, 2, 3}) {
        SCOPED_TRACE(k);
        // The extra 37 and 20 pixels are too few for the next whole scale, so the fit stays at k.
        // At k = 2 the window is 1437 wide and the left bar 18.
        const int w = kW * k + 37, h = kH * k + 20;  // bars on every side
        // The pitch is in bytes, while dst is indexed in pixels, hence the division by 4 wherever
        // a row is stepped.
        const int pitch = w * 4 + 64;               // a pitch wider than the row
        // Filled with a colour that is neither black nor in the pattern, so a bar pixel the scaler
        // skips counts as wrong.
        std::vector<uint32_t> dst(size_t(pitch / 4) * h, 0xDEADBEEF);
        const Letterbox box = FitPicture(w, h, kW, kH, true);
        ASSERT_TRUE(box.wholeNumber);
        scaler.scale(src.data(), kW, kH, dst.data(), w, h, pitch, box);
        long wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t got = dst[size_t(y) * (pitch / 4) + x];
                const bool in = x >= box.x && y >= box.y && x < box.x + box.width && y < box.y + box.height;
                const uint32_t want =
                    in ? src[size_t((y - box.y) / k) * kW + size_t((x - box.x) / k)] : 0u;
                wrong += got != want;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(WindowScaler, FractionalScalesAreSmoothAndKeepFlatColoursExact) {
    // A flat picture stays flat; a left-black, right-white picture rises
    // monotonically across the seam with in-between greys.
    std::vector<uint32_t> flat(size_t(kW) * kH, 0x336699);
    // The step lies between columns 349 and 350, in every row alike, so only mixing along x can
    // make a grey.
    std::vector<uint32_t> seam(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) seam[size_t(y) * kW + x] = x < kW / 2 ? 0 : 0xFFFFFF;
    CpuScaler scaler;
    const int w = 1920, h = 1080;
    const Letterbox box = FitPicture(w, h, kW, kH, false);
    ASSERT_FALSE(box.wholeNumber);
    std::vector<uint32_t> dst(size_t(w) * h, 0xDEADBEEF);
    scaler.scale(flat.data(), kW, kH, dst.data(), w, h, w * 4, box);
    long wrong = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x) wrong += dst[size_t(y) * w + x] != 0x336699u;
    EXPECT_EQ(wrong, 0);
    // The box starts at x 272 and is as high as the window, so the first and last pixels of the
    // buffer lie in the side bars.
    EXPECT_EQ(dst[0], 0u);  // a bar
    EXPECT_EQ(dst[size_t(w) * h - 1], 0u);
    scaler.scale(seam.data(), kW, kH, dst.data(), w, h, w * 4, box);
    const uint32_t* row = dst.data() + size_t(h / 2) * w + box.x;
    int greys = 0;
    for (int x = 1; x < box.width; ++x) {
        EXPECT_GE(row[x] & 0xFF, row[x - 1] & 0xFF) << x;
        const uint32_t v = row[x] & 0xFF;
        greys += v > 0 && v < 255;
        EXPECT_EQ(row[x] & 0xFF, (row[x] >> 16) & 0xFF);  // grey: channels equal
    }
    // One source pixel spans 1375 / 700, about 1.96 window pixels, so the ramp between the two
    // centres holds only a couple of greys. None would mean pixels were repeated instead of mixed,
    // and more than three a blur wider than two neighbours.
    EXPECT_GE(greys, 1);
    EXPECT_LE(greys, 3);
    EXPECT_EQ(row[0], 0u);
    EXPECT_EQ(row[box.width - 1], 0xFFFFFFu);
}

// The GL name can veto a renderer that calls itself accelerated, whatever its letter case.
// Matching on LLVM alone would be too broad, since the Radeon's name contains it too. A missing GL
// name is no veto, as direct3d11 shows, but a missing renderer name is.
TEST(WindowPresentPath, OnlyRealGraphicsHardwareTakesTheRenderer) {
    struct Case {
        const char* name;
        bool accelerated;
        const char* gl;
        bool hardware;
    };
    const Case cases[] = {
        {"opengl", true, "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", true},
        {"opengles2", true, "Mali-G52", true},
        {"opengl", true, "llvmpipe (LLVM 15.0.6, 256 bits)", false},
        {"opengl", true, "softpipe", false},
        {"opengl", true, "Software Rasterizer (swrast)", false},
        {"opengles2", true, "LLVMPIPE", false},
        {"software", false, nullptr, false},
        {"software", true, nullptr, false},  // by name, whatever its flags
        {"direct3d11", true, nullptr, true},
        {"opengl", false, "Intel UHD 620", false},
        {nullptr, true, nullptr, false},
    };
    for (const Case& c : cases) {
        // A std::string must not be built from a null pointer, so the null names are replaced
        // before they reach the trace.
        SCOPED_TRACE(std::string(c.name ? c.name : "(none)") + " / " + (c.gl ? c.gl : "(no GL)"));
        EXPECT_EQ(RendererIsHardware(c.name, c.accelerated, c.gl), c.hardware);
    }
}

// Letter case does not matter, and an unknown word such as gpu counts the same as an unset
// variable.
TEST(WindowPresentPath, TheEnvironmentForcesEitherPathAndOtherwiseLeavesTheChoice) {
    const std::pair<const char*, PresentWish> cases[] = {
        {"renderer", PresentWish::Renderer}, {"RENDERER", PresentWish::Renderer}, {"cpu", PresentWish::Cpu},
        {"Cpu", PresentWish::Cpu},           {"", PresentWish::Automatic},        {"gpu", PresentWish::Automatic},
        {nullptr, PresentWish::Automatic},
    };
    for (const auto& [value, wish] : cases) EXPECT_EQ(ParsePresentWish(value), wish) << (value ? value : "(unset)");
}

TEST(WindowPresentPath, AGraphicsDeviceIsADrmCardOrRenderNode) {
    struct Case {
        const char* what;
        std::vector<const char*> entries;
        bool present;
    };
    const Case cases[] = {
        {"a render node", {"by-path", "renderD128"}, true},
        {"a card only", {"card0"}, true},
        {"neither", {"by-path"}, false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so that one case's entries cannot satisfy the next.
        TempWorkFolder folder(false);
        const std::string dri = folder.path() + "/dri";
        ASSERT_EQ(mkdir(dri.c_str(), 0700), 0);
        // Ordinary files stand in for the devices, so the answer has to come from the entry names
        // and not from opening a real device.
        for (const char* e : c.entries) std::ofstream(dri + "/" + e).put('\n');
        EXPECT_EQ(GraphicsDevicePresent(dri.c_str()), c.present);
    }
    TempWorkFolder folder(false);
    EXPECT_FALSE(GraphicsDevicePresent((folder.path() + "/missing").c_str()));
}
