/*
 * Pictures are built up in float RGBA with colour premultiplied by alpha, then turned into 8-bit
 * straight alpha and encoded as PNG in memory. Light adds colour and leaves alpha alone, while
 * painting composites over what is there, so the order of painting calls matters. The distance
 * helpers at the end measure shapes, and their results become edge alpha through the coverage
 * function.
 */
#include "tools/canvas.h"

#include <algorithm>
#include <cmath>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

Rgb operator*(Rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }
Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb Mix(Rgb a, Rgb b, float t) { return a * (1.0f - t) + b * t; }
Rgb Hex(uint32_t rgb) {
    return {float((rgb >> 16) & 255) / 255.0f, float((rgb >> 8) & 255) / 255.0f, float(rgb & 255) / 255.0f};
}

Canvas::Canvas(int width, int height) : width_(width), height_(height), px_(size_t(width) * height * 4, 0.0f) {}

void Canvas::AddLight(int x, int y, Rgb light) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    float* p = &px_[(size_t(y) * width_ + x) * 4];
    p[0] += light.r;
    p[1] += light.g;
    p[2] += light.b;
}

// Source-over on premultiplied values: the incoming colour is straight and gets multiplied by a
// here.
void Canvas::Over(int x, int y, Rgb colour, float a) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || a <= 0.0f) return;
    a = std::min(a, 1.0f);
    float* p = &px_[(size_t(y) * width_ + x) * 4];
    p[0] = colour.r * a + p[0] * (1.0f - a);
    p[1] = colour.g * a + p[1] * (1.0f - a);
    p[2] = colour.b * a + p[2] * (1.0f - a);
    p[3] = a + p[3] * (1.0f - a);
}

void Canvas::FadeBorder(float margin) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            // Distance from the pixel's centre to the nearest edge, 0.5 on the outermost row. With
            // a margin of 4 that row keeps about 4% of its value. Alpha is scaled with the colour
            // to stay premultiplied.
            float e = std::min(std::min(x + 0.5f, width_ - x - 0.5f), std::min(y + 0.5f, height_ - y - 0.5f));
            float k = SmoothStep(0.0f, margin, e);
            float* p = &px_[(size_t(y) * width_ + x) * 4];
            for (int i = 0; i < 4; ++i) p[i] *= k;
        }
}

std::vector<uint8_t> Canvas::Rgba8() const {
    std::vector<uint8_t> out(size_t(width_) * height_ * 4, 0);
    for (size_t i = 0; i < size_t(width_) * height_; ++i) {
        const float* p = &px_[i * 4];
        float r = Clamp01(p[0]), g = Clamp01(p[1]), b = Clamp01(p[2]);
        // Light that is brighter than the coverage needs that much alpha.
        float a = Clamp01(std::max({p[3], r, g, b}));
        uint8_t* o = &out[i * 4];
        int a8 = int(std::lround(a * 255.0f));
        // Leaves the pixel all zero and keeps the division below from dividing by zero.
        if (a8 == 0) continue;
        // Divides by the rounded alpha, the one a viewer will multiply by. Light (0.5, 0.25, 0) on
        // an empty pixel gives alpha 128 and is stored as 254, 127, 0, 128.
        float inv = 1.0f / (float(a8) / 255.0f);
        o[0] = uint8_t(std::lround(Clamp01(r * inv) * 255.0f));
        o[1] = uint8_t(std::lround(Clamp01(g * inv) * 255.0f));
        o[2] = uint8_t(std::lround(Clamp01(b * inv) * 255.0f));
        o[3] = uint8_t(a8);
    }
    return out;
}

namespace {
// Appends, since the encoder may deliver its output in several pieces.
void AppendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
}
}  // namespace

std::string Canvas::Png() const {
    std::vector<uint8_t> rgba = Rgba8();
    std::string bytes;
    stbi_write_png_compression_level = 9;
    stbi_write_png_to_func(AppendBytes, &bytes, width_, height_, 4, rgba.data(), width_ * 4);
    return bytes;
}

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// The two edges must differ; e0 above e1 gives a falling ramp.
float SmoothStep(float e0, float e1, float x) {
    float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

// Takes a signed distance in pixels, negative inside: -0.5 gives 1, 0 gives 0.5, and 0.5 gives 0,
// a one-pixel soft edge.
float Coverage(float d) { return Clamp01(0.5f - d); }

float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    float bax = b.x - a.x, bay = b.y - a.y;
    float pax = p.x - a.x, pay = p.y - a.y;
    float len2 = bax * bax + bay * bay;
    // A segment of zero length is treated as the point a.
    float t = len2 > 0.0f ? Clamp01((pax * bax + pay * bay) / len2) : 0.0f;
    float dx = pax - bax * t, dy = pay - bay * t;
    return std::sqrt(dx * dx + dy * dy);
}

float PolygonDistance(Vec2 p, const Vec2* pts, int count) {
    float d = 1e30f;
    bool inside = false;
    // j trails i and starts at the last point, so the outline closes itself.
    for (int i = 0, j = count - 1; i < count; j = i++) {
        Vec2 a = pts[j], b = pts[i];
        d = std::min(d, SegmentDistance(p, a, b));
        // Each edge crossed to the right of p flips inside. The strict comparison counts a shared
        // corner once and skips horizontal edges, which would divide by zero.
        if ((b.y > p.y) != (a.y > p.y) && p.x < (a.x - b.x) * (p.y - b.y) / (a.y - b.y) + b.x) inside = !inside;
    }
    return inside ? -d : d;
}
