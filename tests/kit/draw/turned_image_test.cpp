// Turned and scaled images drawn by the wide (AVX2) sampler and by the
// SSE2 one give the same bytes: every angle, scale and mirroring, clipped
// at each screen edge, in every blend, for images with and without their
// premultiplied copy and clear ring, drawn with and without transparency.
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/draw/raster.h"
#include "tests/support/game_fixture.h"

namespace {

constexpr int kW = Framebuffer::kWidth;
constexpr int kH = Framebuffer::kHeight;
constexpr double kPi = 3.14159265358979;

// A round sprite of soft alpha over a clear corner, like the game's balls.
Image SoftSprite(int size) {
    Image img;
    img.width = img.height = size;
    img.pixels.resize(size_t(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double dx = x + 0.5 - size / 2.0, dy = y + 0.5 - size / 2.0;
            const double d = std::sqrt(dx * dx + dy * dy) / (size / 2.0);
            const uint32_t a = d >= 1 ? 0 : uint32_t(255 * (1 - d * d));
            img.pixels[size_t(y) * size + x] = a << 24 | uint32_t(x * 9) << 16 | uint32_t(y * 7) << 8 | 200u;
        }
    PrepareImage(img);
    return img;
}

// Any texel: clear ones, opaque ones and soft ones in every colour.
Image NoisyImage(int w, int h, uint32_t seed, bool prepare) {
    std::mt19937 rng(seed);
    Image img;
    img.width = w;
    img.height = h;
    img.pixels.resize(size_t(w) * h);
    for (uint32_t& p : img.pixels) {
        const uint32_t kind = rng() % 4;
        const uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : 1 + rng() % 254;
        p = a << 24 | (rng() & 0xFFFFFF);
    }
    if (prepare) PrepareImage(img);
    return img;
}

class TurnedImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        wasWide = RasterAllowAvx2(true);
        if (!wasWide) GTEST_SKIP() << "this processor has no AVX2: only the SSE2 sampler runs";
        // Every byte of the background random, the unused alpha byte too: a
        // sample without alpha must leave all four bytes of its pixel alone.
        std::mt19937 rng(5);
        for (uint32_t& p : background) p = rng();
    }
    void TearDown() override { RasterAllowAvx2(wasWide); }

    void Restart() {
        std::memcpy(wideFb->pixels, background.data(), sizeof wideFb->pixels);
        std::memcpy(narrowFb->pixels, background.data(), sizeof narrowFb->pixels);
    }

    // The drawing by the chosen sampler.
    void Draw(bool wide, Framebuffer& fb, const Image& img, BlendState blend, double x, double y, double sx, double sy,
              double angle, bool transparent, bool flip) {
        RasterAllowAvx2(wide);
        RasterImageTransformed(fb, img, blend, x, y, img.width * 0.37, img.height * 0.61, sx, sy, angle, transparent,
                               flip);
    }

    bool wasWide = false;
    std::vector<uint32_t> background = std::vector<uint32_t>(size_t(kW) * kH);
    std::unique_ptr<Framebuffer> wideFb = std::make_unique<Framebuffer>();
    std::unique_ptr<Framebuffer> narrowFb = std::make_unique<Framebuffer>();
};

TEST_F(TurnedImageTest, WideAndNarrowSamplersGiveTheSameBytes) {
    const struct {
        const char* name;
        Image img;
    } images[] = {
        {"soft 28 px sprite", SoftSprite(28)},
        {"noisy 37 x 23", NoisyImage(37, 23, 1, true)},
        {"noisy 3 x 2", NoisyImage(3, 2, 2, true)},
        {"noisy 1 x 1", NoisyImage(1, 1, 3, true)},
        // Too big for a premultiplied copy, and one never prepared: texels
        // are premultiplied as they are read; drawn opaque, read as they are.
        {"noisy 150 x 140", NoisyImage(150, 140, 4, true)},
        {"unprepared 19 x 31", NoisyImage(19, 31, 5, false)},
    };
    const struct {
        double angle, sx, sy;
        bool flip;
    } turns[] = {
        {0, 1.5, 1.5, false},   {kPi / 2, 1, 1, false},    {kPi, 0.7, 0.7, true},  {3 * kPi / 2, 2, 1, false},
        {0.3, 1, 1, false},     {2.5, 0.45, 0.8, true},    {-1.1, 3.3, 2.2, false}, {5.0, -1.3, 1, false},
        {0.01, 1, 1, true},     {1.0, 0.13, 0.13, false},  {4.0, 9.5, 0.6, true},
    };
    // The middle, each edge and corner, and half off each side.
    const struct {
        double x, y;
    } places[] = {{350.25, 275.5}, {0, 275}, {kW - 1, 280.6}, {340, 0}, {360.7, kH - 1},
                  {2.5, 1.5},      {kW - 0.5, kH - 0.5}, {-12, 300}, {kW + 9, 100}, {200, -14}, {500, kH + 11}};
    const BlendState blends[] = {
        {BLEND_ALPHA, 255}, {BLEND_ALPHA, 97}, {BLEND_ADD, 255}, {BLEND_ADD, 60}, {BLEND_NONE, 255}};
    for (const auto& image : images)
        for (bool transparent : {true, false})
            for (const auto& t : turns) {
                // The drawings at one turn pile up on one background: both
                // framebuffers stay the same as long as the samplers agree.
                Restart();
                for (const auto& at : places)
                    for (const BlendState& blend : blends) {
                        Draw(true, *wideFb, image.img, blend, at.x, at.y, t.sx, t.sy, t.angle, transparent, t.flip);
                        Draw(false, *narrowFb, image.img, blend, at.x, at.y, t.sx, t.sy, t.angle, transparent, t.flip);
                        if (std::memcmp(wideFb->pixels, narrowFb->pixels, sizeof wideFb->pixels) == 0) continue;
                        int i = 0;
                        while (wideFb->pixels[i] == narrowFb->pixels[i]) ++i;
                        FAIL() << image.name << (transparent ? " transparent" : " opaque") << " turned " << t.angle
                               << " scaled " << t.sx << " x " << t.sy << (t.flip ? " mirrored" : "") << " at " << at.x
                               << "," << at.y << " blend " << blend.mode << "/" << blend.param << ": pixel "
                               << i % kW << "," << i / kW << " wide " << std::hex << wideFb->pixels[i] << " narrow "
                               << narrowFb->pixels[i];
                    }
            }
}

}  // namespace
