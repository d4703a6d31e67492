// A small float RGBA canvas for drawing the game's pictures in code.
// Pixels hold premultiplied colour, so glow can simply be added as light and
// solid parts composited over it; encoding turns light into alpha, which makes
// black transparent whether the game draws the picture additively or blended.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    float r, g, b;
};

Rgb operator*(Rgb c, float k);
Rgb operator+(Rgb a, Rgb b);
Rgb Mix(Rgb a, Rgb b, float t);
Rgb Hex(uint32_t rgb);

struct Vec2 {
    float x, y;
};

class Canvas {
public:
    Canvas(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }

    // Adds light (premultiplied colour) to a pixel; out-of-range is ignored.
    void AddLight(int x, int y, Rgb light);
    // Composites colour with coverage a (0..1) over a pixel.
    void Over(int x, int y, Rgb colour, float a);

    // Calls fn(px, py) with pixel centres for every pixel; fn returns the
    // light to add.
    template <class Fn>
    void AddEach(Fn fn) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) AddLight(x, y, fn(x + 0.5f, y + 0.5f));
    }

    // Fades everything to nothing within margin pixels of the border, so a
    // glow never ends in a visible edge.
    void FadeBorder(float margin);

    // Encodes as 8-bit RGBA rows (straight alpha).
    std::vector<uint8_t> Rgba8() const;
    // PNG bytes of the canvas.
    std::string Png() const;

private:
    int width_, height_;
    std::vector<float> px_;  // r, g, b, a premultiplied
};

// Geometry helpers for signed-distance drawing (pixels).
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b);
// Signed distance to a closed polygon: negative inside.
float PolygonDistance(Vec2 p, const Vec2* pts, int count);
// Anti-aliased coverage of a shape with signed distance d.
float Coverage(float d);
float Clamp01(float v);
float SmoothStep(float e0, float e1, float x);

// A deterministic PRNG (xorshift32), so every run makes the same pictures
// and sounds.
class Rng {
public:
    explicit Rng(uint32_t seed) : s_(seed ? seed : 0x9E3779B9u) {}
    uint32_t Next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    // Uniform in [0, 1).
    float Unit() { return float(Next() >> 8) * (1.0f / 16777216.0f); }
    // Uniform in [-1, 1).
    float Signed() { return Unit() * 2.0f - 1.0f; }

private:
    uint32_t s_;
};
