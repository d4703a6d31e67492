// The pixel arithmetic the rasteriser's drawing files share: channels, the
// rounded division by 255, mixing and saturating adds, premultiplying, their
// SSE2 and AVX2 forms, and HasAvx2, the one check that sends a drawing down
// its AVX2 path. All of it inline, so each drawing file's loops compile as
// they did when the rasteriser was one file. For the drawing files of
// kit/draw alone; callers include raster.h.
#pragma once

#include "kit/draw/raster.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>
#include <cstdint>

namespace raster {

constexpr int kW = Framebuffer::kWidth;
constexpr int kH = Framebuffer::kHeight;
constexpr uint32_t kRgbMask = 0x00FFFFFF;
constexpr int kBlendNone = 0, kBlendAlpha = 1, kBlendAdd = 2;

inline uint32_t Red(uint32_t p) { return (p >> 16) & 0xFF; }
inline uint32_t Green(uint32_t p) { return (p >> 8) & 0xFF; }
inline uint32_t Blue(uint32_t p) { return p & 0xFF; }
inline uint32_t Alpha(uint32_t p) { return p >> 24; }
inline uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r << 16 | g << 8 | b; }

// x / 255 rounded to nearest (halves up), exact for 0 <= x <= 65662, a
// little more than the largest sum a blend forms (65152).
inline uint32_t Div255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

inline uint32_t AddSat(uint32_t d, uint32_t s) { return std::min<uint32_t>(255, d + s); }

// dst * (255 - a) + src * a, per channel, over 255.
inline uint32_t Mix(uint32_t d, uint32_t s, uint32_t a) {
    const uint32_t ia = 255 - a;
    return Rgb(Div255(Red(s) * a + Red(d) * ia), Div255(Green(s) * a + Green(d) * ia),
               Div255(Blue(s) * a + Blue(d) * ia));
}

inline uint32_t AddScaled(uint32_t d, uint32_t s, uint32_t a) {
    return Rgb(AddSat(Red(d), Div255(Red(s) * a)), AddSat(Green(d), Div255(Green(s) * a)),
               AddSat(Blue(d), Div255(Blue(s) * a)));
}

// The colour multiplied by the alpha, rounded (alpha 255 as it is).
inline uint32_t Premultiply(uint32_t t) {
    const uint32_t a = Alpha(t);
    if (a == 255) return t;
    return a << 24 | Rgb(Div255(Red(t) * a), Div255(Green(t) * a), Div255(Blue(t) * a));
}

// ---- SSE2 helpers: two pixels per register as 16-bit lanes ----

inline __m128i Div255x8(__m128i x) {
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

inline __m128i BroadcastAlpha(__m128i px16) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// ---- AVX2 helpers: four pixels per 128-bit half as 16-bit lanes ----

__attribute__((target("avx2"))) inline __m256i Div255x16(__m256i x) {
    x = _mm256_add_epi16(x, _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
}

// Eight pixels d with a colour s (16-bit lanes, low and high four) by the
// weights a: added (saturating) or mixed, dst * (255 - a) + s * a, each
// over 255. The top byte is left for the caller to clear.
template <bool kAdd>
__attribute__((target("avx2"), always_inline)) inline __m256i AddOrMixAvx2(__m256i dv, __m256i sLo, __m256i sHi,
                                                                          __m256i aLo, __m256i aHi) {
    if (kAdd)
        return _mm256_adds_epu8(
            dv, _mm256_packus_epi16(Div255x16(_mm256_mullo_epi16(sLo, aLo)), Div255x16(_mm256_mullo_epi16(sHi, aHi))));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i lo = Div255x16(_mm256_add_epi16(
        _mm256_mullo_epi16(sLo, aLo), _mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, zero), _mm256_sub_epi16(full, aLo))));
    const __m256i hi = Div255x16(_mm256_add_epi16(
        _mm256_mullo_epi16(sHi, aHi), _mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, zero), _mm256_sub_epi16(full, aHi))));
    return _mm256_packus_epi16(lo, hi);
}

// ---- the AVX2 paths: taken where the processor has AVX2 and they are allowed ----

// Set by RasterAllowAvx2 (raster.cpp); tests turn it off to check that the
// SSE2 paths give the same bytes.
extern bool g_wideAllowed;

// Asked by each drawing that has an AVX2 path, when it picks its loop.
inline bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has && g_wideAllowed;
}

}  // namespace raster
