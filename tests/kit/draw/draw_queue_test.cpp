// The drawing queue at its limits: more drawings or text than it holds in
// one go, and images loaded while drawings of earlier ones wait. Either
// must give the picture that drawing at once gives.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "kit/draw/bands.h"
#include "kit/draw/draw_queue.h"
#include "kit/draw/font.h"
#include "kit/kit.h"
#include "kit/core/kit_state.h"
#include "kit/core/kit_core.h"
#include "kit/draw/raster.h"
#include "kit/files/png_file.h"
#include "kit/backends/virtual_backend.h"
#include "tests/support/game_fixture.h"

namespace {

constexpr int kW = Framebuffer::kWidth;
constexpr int kH = Framebuffer::kHeight;

uint32_t Lcg(uint32_t& s) { return s = s * 1664525u + 1013904223u; }

bool Same(const Framebuffer& a, const Framebuffer& b) { return std::memcmp(a.pixels, b.pixels, sizeof a.pixels) == 0; }

// Far more segments and rectangles than the queue holds, then far more
// text than its text store holds: a full queue draws what it has first,
// so later drawings still land on top of earlier ones.
TEST(DrawQueue, OverflowingDrawingsAndTextKeepTheirOrder) {
    const int font = FontCreate("", 16, 1, FONT_EDGE);
    FontWarmAll();
    auto queued = std::make_unique<Framebuffer>();
    auto direct = std::make_unique<Framebuffer>();
    for (bool twoCores : {true, false}) {
        if (twoCores) BandsStart();
        RasterClear(*queued);
        RasterClear(*direct);
        QueueTarget(queued.get());
        uint32_t s = 7;
        for (int n = 0; n < 40000; ++n) {
            const BlendState b{n % 3 == 0 ? BLEND_ALPHA : BLEND_ADD, int(Lcg(s) % 256)};
            const int x = int(Lcg(s) % kW), y = int(Lcg(s) % kH), c = int(Lcg(s) >> 8);
            if (n % 5 == 0) {
                QueueRect(b, x, y, x + 30, y + 20, uint32_t(c), n % 2 == 0);
                RasterRect(*direct, b, x, y, x + 30, y + 20, uint32_t(c), n % 2 == 0);
            } else {
                QueueSegment(b, x, y, x + 25, y - 17, uint32_t(c), 1 + n % 4);
                RasterSegment(*direct, b, x, y, x + 25, y - 17, uint32_t(c), 1 + n % 4);
            }
        }
        char line[80];
        for (int n = 0; n < 3000; ++n) {
            std::snprintf(line, sizeof line, "%05d 飛行距離：1234.56m ABCDEFGHIJKLMNOPQRSTUVWXYZ", n);
            const int x = (n * 37) % kW - 100, y = (n * 13) % kH;
            const uint32_t colour = 0xFFFFFF - uint32_t(n) * 0x010203;
            QueueText({BLEND_ALPHA, 200}, font, x, y, colour, line);
            FontDrawText(*direct, {BLEND_ALPHA, 200}, font, x, y, colour, line);
        }
        DrawQueued(*queued);
        EXPECT_TRUE(Same(*queued, *direct)) << (twoCores ? "two cores" : "one");
        BandsStop();
    }
    QueueTarget(nullptr);
    FontShutdown();
}

// The image table grows while a drawing of its first image waits in the
// queue: the queue is drawn before the table moves (an address sanitizer
// run would also see a stale image read).
TEST(DrawQueue, ImagesLoadedMidFrameLeaveQueuedDrawingsWhole) {
    TempWorkFolder folder;
    VirtualBackend::Options o;
    o.drawPixels = true;
    VirtualBackend backend(o);
    KitUseBackend(&backend);
    ASSERT_EQ(KitInit(), 0);
    const char* path = "data/image/laserball.png";
    const int first = LoadImage(path, 0);
    ASSERT_GE(first, 0);
    ClearBackBuffer();
    SetBlendMode(BLEND_ALPHA, 255);
    DrawImage(10, 10, first, 1);
    DrawImageRotated(100, 60, 2.5, 0.3, first, 1, 0);
    int last = first;
    for (int i = 0; i < 40; ++i) last = LoadImage(path, 0);
    DrawImage(200, 10, last, 1);
    ASSERT_EQ(PresentFrame(), 0);

    Image picture;
    ASSERT_TRUE(LoadPngImage(path, picture));
    auto expected = std::make_unique<Framebuffer>();
    RasterClear(*expected);
    RasterImage(*expected, picture, {BLEND_ALPHA, 255}, 10, 10, true);
    RasterImageTransformed(*expected, picture, {BLEND_ALPHA, 255}, 100, 60, picture.width / 2.0,
                           picture.height / 2.0, 2.5, 2.5, 0.3, true, false);
    RasterImage(*expected, picture, {BLEND_ALPHA, 255}, 200, 10, true);
    EXPECT_TRUE(Same(KitShownPicture(), *expected));
    KitEnd();
    KitUseBackend(nullptr);
}

}  // namespace
