// One colour painted at alpha 255, as segments and rectangles draw: the
// paint a blend state makes of a colour, and a pixel, a span and a row in
// it, four pixels a step with SSE2. All inline but PaintSpan (paint.cpp),
// which its callers call rather than take in, as they did when the
// rasteriser was one file. For segments.cpp and rects.cpp.
#pragma once

#include "kit/draw/blend.h"

#include <algorithm>
#include <cstdint>

namespace raster {

struct Paint {
    int mode;     // kBlendNone: overwrite; kBlendAlpha: mix; kBlendAdd: saturating add
    uint32_t colour;
    uint32_t a;   // mix weight of the colour
    uint32_t add; // the colour scaled by a, packed, for kBlendAdd
};

// False when the paint cannot change a pixel.
inline bool MakePaint(BlendState blend, uint32_t colour, Paint& out) {
    colour &= kRgbMask;
    const uint32_t p = uint32_t(std::clamp(blend.param, 0, 255));
    out = Paint{kBlendNone, colour, 255, 0};
    if (blend.mode == kBlendAlpha) {
        if (p == 0) return false;
        if (p < 255) out.mode = kBlendAlpha, out.a = p;
    } else if (blend.mode == kBlendAdd) {
        out.mode = kBlendAdd;
        out.a = p;
        out.add = Rgb(Div255(Red(colour) * p), Div255(Green(colour) * p), Div255(Blue(colour) * p));
        if (out.add == 0) return false;
    }
    return true;
}

// One pixel in a paint whose mode is known where it is called.
template <int kMode>
inline void PaintPixelIn(uint32_t& d, const Paint& paint) {
    if (kMode == kBlendNone) d = paint.colour;
    else if (kMode == kBlendAlpha) d = Mix(d, paint.colour, paint.a);
    else d = Rgb(AddSat(Red(d), Red(paint.add)), AddSat(Green(d), Green(paint.add)), AddSat(Blue(d), Blue(paint.add)));
}

inline void PaintPixel(uint32_t& d, const Paint& paint) {
    switch (paint.mode) {
        case kBlendNone: PaintPixelIn<kBlendNone>(d, paint); break;
        case kBlendAlpha: PaintPixelIn<kBlendAlpha>(d, paint); break;
        default: PaintPixelIn<kBlendAdd>(d, paint);
    }
}

// Adds the packed colour to n pixels as saturating bytes: four a step,
// then two and one for the short rows that make up most of a thick trail,
// without writing past the span.
inline void AddSpan(uint32_t* d, int n, uint32_t colour) {
    const __m128i add = _mm_set1_epi32(int(colour));
    const __m128i mask = _mm_set1_epi32(int(kRgbMask));
    for (; n >= 4; n -= 4, d += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_adds_epu8(v, add));
    }
    if (n & 2) {
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(d));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_and_si128(_mm_adds_epu8(v, add), mask));
        d += 2;
    }
    if (n & 1) *d = uint32_t(_mm_cvtsi128_si32(_mm_adds_epu8(_mm_cvtsi32_si128(int(*d)), add))) & kRgbMask;
}

// Paints n pixels from d on.
void PaintSpan(uint32_t* d, int n, const Paint& paint);

// Fills row y from x0 to x1 (exclusive), both already clipped.
inline void PaintRow(Framebuffer& fb, int y, int x0, int x1, const Paint& paint) {
    if (x0 < x1) PaintSpan(fb.pixels + y * kW + x0, x1 - x0, paint);
}

}  // namespace raster
