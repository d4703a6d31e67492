// A screenshot's region is cut to the picture: a region past any edge gives
// the picture's part of it, never a pixel from outside, and an empty one no
// file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "kit/files/bmp_file.h"
#include "tests/support/game_fixture.h"

namespace {

uint32_t Le32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

}  // namespace

TEST(ScreenshotBmp, ARegionIsCutToThePicture) {
    auto fb = std::make_unique<Framebuffer>();
    constexpr int kW = Framebuffer::kWidth, kH = Framebuffer::kHeight;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) fb->pixels[y * kW + x] = uint32_t(x) << 12 | uint32_t(y);
    struct Case {
        int x1, y1, x2, y2;
        int width, height;  // 0: no file
    };
    const Case kCases[] = {
        {0, 0, kW, kH, kW, kH},           {-5, -7, kW + 1, kH + 1, kW, kH}, {-5, -7, 9999, 9999, kW, kH},
        {600, 500, kW + 1, kH + 1, 100, 50}, {10, 20, 30, 25, 20, 5},       {0, 0, 0, 10, 0, 0},
        {kW, 0, kW + 5, kH, 0, 0},
    };
    TempWorkFolder folder(false);
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
        std::remove("shot.bmp");
        const bool saved = SaveBmp(*fb, c.x1, c.y1, c.x2, c.y2, "shot.bmp");
        ASSERT_EQ(saved, c.width > 0);
        if (!saved) continue;
        std::ifstream in("shot.bmp", std::ios::binary);
        const std::string b((std::istreambuf_iterator<char>(in)), {});
        ASSERT_GE(b.size(), 54u);
        EXPECT_EQ(Le32(b, 18), uint32_t(c.width));
        EXPECT_EQ(Le32(b, 22), uint32_t(c.height));
        const size_t rowBytes = (size_t(c.width) * 3 + 3) & ~size_t(3);
        ASSERT_EQ(b.size(), 54 + rowBytes * size_t(c.height));
        // The first row in the file is the region's bottom row; its last
        // pixel is the region's bottom right corner inside the picture.
        const int x = std::max(c.x1, 0) + c.width - 1, y = std::max(c.y1, 0) + c.height - 1;
        const uint32_t p = fb->pixels[y * kW + x];
        const size_t at = 54 + size_t(c.width - 1) * 3;
        EXPECT_EQ(uint8_t(b[at]), p & 0xFF);
        EXPECT_EQ(uint8_t(b[at + 1]), (p >> 8) & 0xFF);
        EXPECT_EQ(uint8_t(b[at + 2]), (p >> 16) & 0xFF);
    }
}
