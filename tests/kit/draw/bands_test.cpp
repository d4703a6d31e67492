// Bands shared with the helper thread: every row of a job drawn exactly
// once, job after job, and a blended frame the same bytes with the helper
// as without it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "kit/draw/bands.h"
#include "kit/kit.h"
#include "kit/draw/raster.h"

namespace {

constexpr int kW = Framebuffer::kWidth;
constexpr int kH = Framebuffer::kHeight;

struct CountJob {
    int* timesDrawn;  // per row
};

void CountRows(const void* job, int y0, int y1) {
    const CountJob& j = *static_cast<const CountJob*>(job);
    for (int y = y0; y < y1; ++y) ++j.timesDrawn[y];
}

class BandsTest : public ::testing::Test {
protected:
    void SetUp() override { BandsStart(); }
    void TearDown() override { BandsStop(); }
};

TEST_F(BandsTest, EveryRowOnceJobAfterJob) {
    // Row ranges around the sharing threshold and the chunk size, many
    // times over, so stale claims from the job before would show.
    struct Case {
        int y0, y1, pixelsPerRow;
    };
    const Case cases[] = {{0, kH, kW}, {0, 1, kW}, {3, 4, 1 << 20}, {0, 17, 1 << 16}, {5, 549, 300},
                          {0, 160, 700}, {100, 101, kW}, {0, 33, 1 << 14}};
    std::vector<int> timesDrawn(kH);
    for (int round = 0; round < 300; ++round) {
        for (const Case& c : cases) {
            std::fill(timesDrawn.begin(), timesDrawn.end(), 0);
            const CountJob job{timesDrawn.data()};
            RunBands(&job, CountRows, c.y0, c.y1, c.pixelsPerRow);
            for (int y = 0; y < kH; ++y)
                ASSERT_EQ(timesDrawn[size_t(y)], y >= c.y0 && y < c.y1 ? 1 : 0)
                    << "rows " << c.y0 << "-" << c.y1 << " row " << y << " round " << round;
        }
    }
}

TEST_F(BandsTest, ChunksClaimedInAGivenOrderDrawEveryRowOnce) {
    // 550 rows in chunks of 32: the last chunk is short, and each order
    // below claims it somewhere else.
    constexpr int kChunkRows = 32, kChunks = (kH + kChunkRows - 1) / kChunkRows;
    uint16_t reversed[kChunks], shuffled[kChunks], topDown[kChunks];
    for (int c = 0; c < kChunks; ++c) {
        topDown[c] = uint16_t(c);
        reversed[c] = uint16_t(kChunks - 1 - c);
        shuffled[c] = uint16_t((c * 7 + 3) % kChunks);  // 7 is prime to 18: every chunk once
    }
    std::vector<int> timesDrawn(kH);
    for (int round = 0; round < 200; ++round) {
        for (const uint16_t* order : {topDown, reversed, shuffled}) {
            std::fill(timesDrawn.begin(), timesDrawn.end(), 0);
            const CountJob job{timesDrawn.data()};
            RunBandsInChunks(&job, CountRows, 0, kH, kChunkRows, order);
            for (int y = 0; y < kH; ++y) ASSERT_EQ(timesDrawn[size_t(y)], 1) << "row " << y << " round " << round;
        }
    }
}

// Full-screen blends (straight, turned and scaled), a clear and filled
// rectangles over a patterned frame: the drawing that is shared out.
void DrawShared(Framebuffer& fb, const Image& picture, int shift) {
    RasterClear(fb);
    RasterImage(fb, picture, {BLEND_ADD, 200}, 0, shift, true);
    RasterImage(fb, picture, {BLEND_ADD, 200}, 0, shift - kH - 1, true);
    RasterImage(fb, picture, {BLEND_ALPHA, 77}, -13, 9, true);
    RasterImage(fb, picture, {BLEND_NONE, 255}, 40, 300, true);
    RasterImageTransformed(fb, picture, {BLEND_ALPHA, 255}, 350, 275, 350, 275, 1, 1, 0, true, true);
    RasterImageTransformed(fb, picture, {BLEND_ADD, 180}, 350, 275, 350, 275, 1.3, 0.9, 0.4, true, false);
    RasterImageTransformed(fb, picture, {BLEND_ALPHA, 200}, 100, 400, 20, 30, 0.8, 0.8, -2.5, false, true);
    RasterRect(fb, {BLEND_ADD, 120}, 0, 175, kW, 375, MakeColor(100, 100, 100), true);
    RasterRect(fb, {BLEND_ALPHA, 155}, -5, -5, kW + 5, kH + 5, MakeColor(10, 200, 30), true);
}

TEST_F(BandsTest, SharedDrawingGivesTheSameBytes) {
    Image picture;
    picture.width = kW;
    picture.height = kH;
    picture.pixels.resize(size_t(kW) * kH);
    uint32_t state = 99;
    for (uint32_t& p : picture.pixels) {
        state = state * 1664525u + 1013904223u;
        // Clear, opaque and mixed stretches, so every run kind is drawn.
        const uint32_t kind = (state >> 28) % 3;
        p = (kind == 0 ? 0u : kind == 1 ? 0xFF000000u : (state & 0xFF000000u)) | (state >> 4 & 0xFFFFFF);
    }
    PrepareImage(picture);
    auto shared = std::make_unique<Framebuffer>();
    auto alone = std::make_unique<Framebuffer>();
    for (int shift : {0, 1, 274, 549}) {
        DrawShared(*shared, picture, shift);
        BandsStop();
        DrawShared(*alone, picture, shift);
        BandsStart();
        ASSERT_EQ(0, std::memcmp(shared->pixels, alone->pixels, sizeof shared->pixels)) << "shift " << shift;
    }
}

}  // namespace
