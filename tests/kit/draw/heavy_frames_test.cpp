// Heavy frames, byte for byte: each scene below draws through one family of
// the rasteriser's paths (screen-sized images in every blend, turned and
// scaled images, thick and thin segments, rectangles, text) over a busy
// background, and the framebuffer must hash to the value recorded before
// any of those paths was made faster. A speed-up that changes one pixel of
// one path fails here, named by its scene.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "kit/draw/bands.h"
#include "kit/draw/draw_queue.h"
#include "kit/draw/font.h"
#include "kit/kit.h"
#include "kit/draw/raster.h"

namespace {

constexpr int kW = Framebuffer::kWidth;
constexpr int kH = Framebuffer::kHeight;

uint32_t Lcg(uint32_t& s) { return s = s * 1664525u + 1013904223u; }

uint64_t Digest(const Framebuffer& fb) {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t p : fb.pixels)
        for (int i = 0; i < 4; ++i) h = (h ^ ((p >> (8 * i)) & 0xFF)) * 1099511628211ull;
    return h;
}

// Alpha shapes that exercise every kind of source run: long transparent
// stretches, opaque stretches, soft edges, and lone pixels of each.
enum class AlphaShape { Streaks, Vignette, Opaque, Disc, Hard };

Image MakeImage(int w, int h, AlphaShape shape, uint32_t seed, bool prepare = true) {
    Image img;
    img.width = w;
    img.height = h;
    img.pixels.resize(size_t(w) * h);
    uint32_t s = seed;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t rgb = Lcg(s) >> 8 & 0xFFFFFF;
            uint32_t a = 255;
            const double dx = (x + 0.5) / w - 0.5, dy = (y + 0.5) / h - 0.5;
            const double d = std::sqrt(dx * dx + dy * dy) * 2;
            switch (shape) {
                case AlphaShape::Streaks: {
                    const int band = (x * 7 + y * 3) % 97;
                    a = band < 6 ? 255 : band < 9 ? uint32_t(band * 29) : 0;
                    if ((Lcg(s) & 1023) == 0) a = Lcg(s) >> 24;  // strays
                    break;
                }
                case AlphaShape::Vignette: a = uint32_t(std::min(255.0, d * d * 300)); break;
                case AlphaShape::Opaque: break;
                case AlphaShape::Disc: a = d >= 1 ? 0 : uint32_t(255 * (1 - d * d)); break;
                case AlphaShape::Hard: a = (x / 5 + y / 7) % 3 == 0 ? 0 : (x / 5 + y / 7) % 3 == 1 ? 255 : 128; break;
            }
            img.pixels[size_t(y) * w + x] = a << 24 | rgb;
        }
    }
    if (prepare) PrepareImage(img);
    return img;
}

struct Assets {
    Image streaks = MakeImage(kW, kH, AlphaShape::Streaks, 1);
    Image vignette = MakeImage(kW, kH, AlphaShape::Vignette, 2);
    Image opaque = MakeImage(kW, kH, AlphaShape::Opaque, 3);
    Image disc = MakeImage(28, 28, AlphaShape::Disc, 4);
    Image hard = MakeImage(61, 71, AlphaShape::Hard, 5);
    Image hardRaw = MakeImage(61, 71, AlphaShape::Hard, 5, false);
    Image odd = MakeImage(13, 9, AlphaShape::Disc, 6);
    int edged = -1, plain = -1, big = -1, small = -1;
};

Assets& Shared() {
    static Assets* a = [] {
        auto* made = new Assets;
        made->edged = FontCreate("Meiryo UI", 16, 1, FONT_EDGE);
        made->plain = FontCreate("Impact", 32, 5, FONT_PLAIN);
        made->big = FontCreate("AR P丸ゴシック体M", 32, 10, FONT_EDGE);
        made->small = FontCreate("consolas", 12, 5, FONT_PLAIN);
        FontWarmAll();
        return made;
    }();
    return *a;
}

// A busy picture to blend onto: noise with dark and bright areas.
void Background(Framebuffer& fb) {
    uint32_t s = 99;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint32_t n = Lcg(s) >> 8 & 0xFFFFFF;
            fb.pixels[y * kW + x] = (y / 50 + x / 70) % 3 == 0 ? n & 0x1F1F1F : (y / 50) % 4 == 1 ? n | 0xC0C0C0 : n;
        }
}

// How a scene reaches the framebuffer: drawn at once, or queued as the
// kit queues a frame's drawing and drawn when the picture is wanted.
struct Painter {
    void (*image)(Framebuffer&, const Image&, BlendState, int, int, bool);
    void (*turned)(Framebuffer&, const Image&, BlendState, double, double, double, double, double, double, double,
                   bool, bool);
    void (*segment)(Framebuffer&, BlendState, int, int, int, int, uint32_t, int);
    void (*rect)(Framebuffer&, BlendState, int, int, int, int, uint32_t, bool);
    void (*text)(Framebuffer&, BlendState, int, int, int, uint32_t, const char*);
};

const Painter kDirect{RasterImage, RasterImageTransformed, RasterSegment, RasterRect, FontDrawText};

const Painter kQueued{
    [](Framebuffer&, const Image& img, BlendState b, int x, int y, bool t) { QueueImage(img, b, x, y, t); },
    [](Framebuffer&, const Image& img, BlendState b, double x, double y, double cx, double cy, double sx, double sy,
       double angle, bool t, bool flip) { QueueImageTransformed(img, b, x, y, cx, cy, sx, sy, angle, t, flip); },
    [](Framebuffer&, BlendState b, int x1, int y1, int x2, int y2, uint32_t c, int thickness) {
        QueueSegment(b, x1, y1, x2, y2, c, thickness);
    },
    [](Framebuffer&, BlendState b, int x1, int y1, int x2, int y2, uint32_t c, bool fill) {
        QueueRect(b, x1, y1, x2, y2, c, fill);
    },
    [](Framebuffer&, BlendState b, int font, int x, int y, uint32_t c, const char* text) {
        QueueText(b, font, x, y, c, text);
    },
};

const BlendState kBlends[] = {
    {BLEND_NONE, 255}, {BLEND_ALPHA, 255}, {BLEND_ALPHA, 128}, {BLEND_ALPHA, 1},
    {BLEND_ADD, 255},  {BLEND_ADD, 200},   {BLEND_ADD, 50},    {BLEND_ADD, 1},
};

void ScreenImages(const Painter& p, Framebuffer& fb, const Image& img) {
    // Each blend over a fresh background would hide mistakes that only show
    // on an already blended picture, so they pile up, offset a little each.
    int i = 0;
    for (const BlendState& b : kBlends) {
        for (bool transparent : {true, false}) {
            if (b.mode == BLEND_NONE && !transparent) continue;  // would wipe the pile
            p.image(fb, img, b, (i % 5) - 2, (i * 37) % 600 - 300, transparent);
            ++i;
        }
    }
    p.image(fb, img, {BLEND_ADD, 50}, 0, 123, true);  // the scrolling pair
    p.image(fb, img, {BLEND_ADD, 50}, 0, 123 - 551, true);
    p.image(fb, img, {BLEND_ADD, 255}, 0, 0, true);
}

void Scene(const Painter& p, Framebuffer& fb, int which) {
    Assets& a = Shared();
    Background(fb);
    switch (which) {
        case 0: ScreenImages(p, fb, a.streaks); break;
        case 1: ScreenImages(p, fb, a.vignette); break;
        case 2:
            ScreenImages(p, fb, a.opaque);
            p.image(fb, a.opaque, {BLEND_NONE, 255}, -3, 5, false);
            break;
        case 3: {  // small images blitted, clipped on every side, and flipped
            int i = 0;
            for (const BlendState& b : kBlends)
                for (const Image* img : {&a.disc, &a.hard, &a.hardRaw, &a.odd}) {
                    p.image(fb, *img, b, (i * 53) % (kW + 60) - 30, (i * 31) % (kH + 60) - 30, true);
                    p.turned(fb, *img, b, (i * 71) % kW, (i * 43) % kH, 3, 4, 1, 1, 0, true, true);
                    ++i;
                }
            break;
        }
        case 4: {  // turned and scaled images, every blend, flipped, opaque, clipped
            int i = 0;
            for (const BlendState& b : kBlends)
                for (const Image* img : {&a.disc, &a.hard, &a.hardRaw, &a.odd})
                    for (int k = 0; k < 4; ++k, ++i) {
                        const double angle = i * 0.37, sx = 0.3 + (i % 7) * 0.45, sy = 0.5 + (i % 5) * 0.6;
                        p.turned(fb, *img, b, (i * 97) % (kW + 40) - 20, (i * 53) % (kH + 40) - 20,
                                               img->width / 2.0, img->height / 2.0, sx, k == 3 ? sx : sy, angle,
                                               k != 2, k == 1);
                    }
            for (int b = 0; b < 100; ++b)
                p.turned(fb, a.disc, {BLEND_ALPHA, 255}, (b * 97) % kW, (b * 53) % kH, 14, 14, 1, 1,
                                       b * 0.7, true, false);
            // The craft's exhaust and body: a pivot off the centre, squashed.
            p.turned(fb, a.hard, {BLEND_NONE, 255}, 320, 350, 30, 30, 0.78, 1.1, 0.1, true, false);
            p.turned(fb, a.hard, {BLEND_ADD, 77}, 320, 380, 5, 10, 0.55, 1.05, 0, true, false);
            break;
        }
        case 5:  // screen-sized images turned and scaled
            p.turned(fb, a.streaks, {BLEND_ADD, 90}, 350, 275, 350, 275, 0.9, 0.9, 0.05, true, false);
            p.turned(fb, a.vignette, {BLEND_ALPHA, 200}, 300, 260, 350, 275, 1.2, 0.8, -0.3, true, true);
            p.turned(fb, a.opaque, {BLEND_ALPHA, 100}, 350, 275, 350, 275, 0.5, 0.5, 1.0, true, false);
            break;
        case 6: {  // trails: thick then thin, in every blend
            uint32_t s = 12345;
            for (int n = 0; n < 3000; ++n) {
                const BlendState b = kBlends[n % 8];
                const int x = int(Lcg(s) % (kW + 100)) - 50, y = int(Lcg(s) % (kH + 100)) - 50;
                const int dx = int(Lcg(s) % 41) - 20, dy = int(Lcg(s) % 41) - 20;
                const uint32_t colour = Lcg(s) >> 8;
                p.segment(fb, b, x, y, x + dx, y + dy, colour, n % 4 == 3 ? 1 + n % 9 : 3);
                p.segment(fb, b, x, y, x + dx, y + dy, colour | 0x00FF00, 1);
            }
            for (int t = 1; t <= 4; ++t)
                p.segment(fb, {BLEND_ADD, 255}, -100, 300 + t * 7, 800, 290 - t * 9, 0xFF0096, t);
            break;
        }
        case 7: {  // rectangles, filled and outlined, up to the whole screen
            int i = 0;
            for (const BlendState& b : kBlends) {
                p.rect(fb, b, -5 + i, 10 + 60 * i, kW + 5 - i * 3, 40 + 60 * i + i, 0x3399CC + i * 0x10203, true);
                p.rect(fb, b, 3 * i + 1, 2 * i, kW - 2 * i - 1, kH - 3 * i - 2, 0xFF8040 ^ (i << 5), false);
                ++i;
            }
            p.rect(fb, {BLEND_ADD, 120}, 0, 175, kW, 375, 0x646464, true);
            p.rect(fb, {BLEND_ALPHA, 155}, 0, 0, kW, kH, 0, true);
            p.rect(fb, {BLEND_ADD, 229}, 0, 0, kW, kH, 0xFFFFFF, true);
            break;
        }
        case 8: {  // text in every blend, edged and plain, clipped at the borders
            const char* lines[] = {
                "ダメージ：07 : スピード：309.66km/h 飛行距離：1234.56m DIF：Lv.3",
                "最高最終距離まであと：3086.44m  <IMMOVABLE EVASION STRATEGY>",
                "HIGH LAST DISTANCE : 12345.67m 記録更新中!! +12.34m",
            };
            int i = 0;
            for (const BlendState& b : kBlends)
                for (int font : {a.edged, a.plain, a.big, a.small}) {
                    p.text(fb, b, font, (i * 37) % 200 - 60, (i * 29) % (kH + 40) - 20,
                                 0xFFFFFF - uint32_t(i) * 0x050301, lines[i % 3]);
                    ++i;
                }
            break;
        }
        default: break;
    }
}

struct Expected {
    const char* scene;
    const char* digest;
};

// Recorded from the rasteriser before its speed-ups.
const Expected kScenes[] = {
    {"screen image with streaks of alpha", "2eefd72328396cb5"},
    {"screen image with a soft vignette", "35cd5d4de8fb76e4"},
    {"opaque screen image", "8797b836b08bffa6"},
    {"small images blitted and mirrored", "68d4358acbaded10"},
    {"turned and scaled images", "ad9ee1059a9903b3"},
    {"screen images turned and scaled", "147677839f67925b"},
    {"thick and thin segments", "a76ec5a24715dfc2"},
    {"rectangles", "7c8453d0dab21d18"},
    {"text", "f8d8df8b6209bff3"},
};

// Once with the processor's widest paths, once with SSE2 alone: a machine
// without AVX2 must draw the same.
TEST(HeavyFrames, EveryPathDrawsTheSameBytesAsBefore) {
    auto fb = std::make_unique<Framebuffer>();
    for (bool wide : {true, false}) {
        RasterAllowAvx2(wide);
        int which = 0;
        for (const Expected& e : kScenes) {
            Scene(kDirect, *fb, which++);
            char hex[17];
            std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Digest(*fb)));
            EXPECT_STREQ(hex, e.digest) << e.scene << (wide ? "" : " (SSE2 only)");
        }
    }
    RasterAllowAvx2(true);
}

// The same scenes queued and drawn in strips, by one thread and by two: a
// drawing filed under too few strips, or a strip edge that cuts a segment,
// a glyph or a turned image differently, changes bytes here.
TEST(HeavyFrames, QueuedInStripsDrawsTheSameBytes) {
    auto fb = std::make_unique<Framebuffer>();
    for (bool twoCores : {true, false}) {
        if (twoCores) BandsStart();
        int which = 0;
        for (const Expected& e : kScenes) {
            Scene(kQueued, *fb, which++);
            DrawQueued(*fb);
            char hex[17];
            std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Digest(*fb)));
            EXPECT_STREQ(hex, e.digest) << e.scene << (twoCores ? " (two cores)" : " (one)");
        }
        BandsStop();
    }
}

}  // namespace
