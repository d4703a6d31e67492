// Images turned, scaled or mirrored: each screen pixel maps back into the
// image and samples it bilinearly in premultiplied fixed point, two pixels
// a step with SSE2 or eight with AVX2 where every texel lies in memory;
// unturned, unscaled ones go to the blit. The rows shared out in bands.
#include "kit/draw/turned_image.h"

#include "kit/draw/bands.h"
#include "kit/draw/blend.h"
#include "kit/draw/image_paint.h"
#include "kit/math/same_math.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

using namespace raster;

namespace {

// Below this scale an image covers less than a pixel per thousand texels:
// nothing worth drawing, and the inverse mapping would overflow.
constexpr double kMinScale = 1.0 / 1024;
// Fixed-point texture coordinates: 16 fraction bits, 8 of them used as
// bilinear weights.
constexpr int kFixShift = 16;
constexpr double kFixOne = 65536.0;

// Where the texels of a transformed drawing come from: premultiplied, with
// alpha 255 when the image is drawn without transparency.
struct TexelSource {
    const uint32_t* pixels;  // texel (0, 0)
    int width, height;
    int stride;         // texels from one row to the next
    int pad;            // clear texels around the image in memory (0 or 1)
    bool ready;         // pixels are premultiplied already
    uint32_t alphaOr;   // 0xFF000000 to ignore the image's alpha
};

inline uint32_t Texel(const TexelSource& src, int64_t i, int64_t j) {
    if (uint64_t(i) >= uint64_t(src.width) || uint64_t(j) >= uint64_t(src.height)) return 0;
    const uint32_t t = src.pixels[j * src.stride + i] | src.alphaOr;
    return src.ready ? t : Premultiply(t);
}

// Bilinear sample at fixed-point texel-centre coordinates: premultiplied
// B, G, R, A in the low four 16-bit lanes. Columns are blended first, then
// the two results; equal texels come out unchanged.
__attribute__((always_inline)) inline __m128i Bilinear(const TexelSource& src, int64_t u, int64_t v) {
    const int64_t i = u >> kFixShift, j = v >> kFixShift;
    const int fu = int(u >> 8) & 0xFF, fv = int(v >> 8) & 0xFF;
    uint32_t t00, t10, t01, t11;
    if (src.ready && i >= 0 && j >= 0 && i + 1 < src.width && j + 1 < src.height) {
        const uint32_t* row = src.pixels + j * src.stride + i;
        t00 = row[0] | src.alphaOr, t10 = row[1] | src.alphaOr;
        t01 = row[src.stride] | src.alphaOr, t11 = row[src.stride + 1] | src.alphaOr;
    } else {
        t00 = Texel(src, i, j), t10 = Texel(src, i + 1, j);
        t01 = Texel(src, i, j + 1), t11 = Texel(src, i + 1, j + 1);
    }
    const __m128i zero = _mm_setzero_si128();
    if ((t00 | t10 | t01 | t11) == 0) return zero;  // clear texels: nothing to blend
    const __m128i top = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, int(t10), int(t00)), zero);
    const __m128i bottom = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, int(t11), int(t01)), zero);
    const __m128i columns = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(short(256 - fv))), _mm_mullo_epi16(bottom, _mm_set1_epi16(short(fv)))),
        8);
    // Weights 256 - fu for the left column's four lanes, fu for the right's.
    __m128i across = _mm_cvtsi32_si128((256 - fu) | fu << 16);
    across = _mm_unpacklo_epi16(across, across);
    across = _mm_unpacklo_epi32(across, across);
    const __m128i weighted = _mm_mullo_epi16(columns, across);
    return _mm_srli_epi16(_mm_add_epi16(weighted, _mm_srli_si128(weighted, 8)), 8);
}

// Two neighbouring bilinear samples whose four texels each lie in the
// image or its clear ring (premultiplied ready): the same sums as Bilinear, written as
// a * 256 + (b - a) * f, which 16-bit lanes hold exactly because the true
// result stays within 0..65280. Zero when all eight texels are clear.
__attribute__((always_inline)) inline __m128i BilinearInnerPair(const TexelSource& src, int64_t u, int64_t v,
                                                                int64_t du, int64_t dv, __m128i alphaOr) {
    const int64_t u1 = u + du, v1 = v + dv;
    const uint32_t* a = src.pixels + (v >> kFixShift) * src.stride + (u >> kFixShift);
    const uint32_t* b = src.pixels + (v1 >> kFixShift) * src.stride + (u1 >> kFixShift);
    const __m128i zero = _mm_setzero_si128();
    const __m128i topA = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a));
    const __m128i bottomA = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + src.stride));
    const __m128i topB = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b));
    const __m128i bottomB = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + src.stride));
    const __m128i any = _mm_or_si128(_mm_or_si128(topA, bottomA), _mm_or_si128(topB, bottomB));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(any, alphaOr), zero)) == 0xFFFF) return zero;
    auto column = [&](__m128i top, __m128i bottom, int64_t vv) {
        const __m128i t = _mm_unpacklo_epi8(_mm_or_si128(top, alphaOr), zero);
        const __m128i d = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_or_si128(bottom, alphaOr), zero), t);
        const __m128i fv = _mm_set1_epi16(short((vv >> 8) & 0xFF));
        return _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(t, 8), _mm_mullo_epi16(d, fv)), 8);
    };
    const __m128i colA = column(topA, bottomA, v), colB = column(topB, bottomB, v1);
    const __m128i left = _mm_unpacklo_epi64(colA, colB), right = _mm_unpackhi_epi64(colA, colB);
    const __m128i fu = _mm_unpacklo_epi64(_mm_set1_epi16(short((u >> 8) & 0xFF)), _mm_set1_epi16(short((u1 >> 8) & 0xFF)));
    return _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(left, 8), _mm_mullo_epi16(_mm_sub_epi16(right, left), fu)), 8);
}

// Premultiplied samples s blended onto the pixels d16 (16-bit lanes, both);
// NONE behaves as alpha at full strength. Unpacked, unmasked.
inline __m128i BlendSampleLanes(__m128i d16, __m128i s, const ImagePaint& ip) {
    const __m128i p16 = _mm_set1_epi16(short(ip.mode == kBlendNone ? 255 : ip.p));
    const __m128i sp = _mm_mullo_epi16(s, p16);
    if (ip.mode == kBlendAdd) return _mm_add_epi16(d16, Div255x8(sp));
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), Div255x8(BroadcastAlpha(sp)));
    return Div255x8(_mm_add_epi16(sp, _mm_mullo_epi16(d16, keep)));
}

// Blends a premultiplied sample onto d.
inline uint32_t BlendSample(uint32_t d, __m128i s, const ImagePaint& ip) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i out = BlendSampleLanes(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(d)), zero), s, ip);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(out, zero))) & kRgbMask;
}

// Two samples (the first in the low four lanes) blended onto d[0] and d[1]
// exactly as BlendSample does; a sample without alpha leaves its pixel's
// bytes alone, as the single path skips it.
inline void BlendSamplePair(uint32_t* d, __m128i s, const ImagePaint& ip) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i dv = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(d));
    const __m128i out = BlendSampleLanes(_mm_unpacklo_epi8(dv, zero), s, ip);
    const __m128i blended = _mm_and_si128(_mm_packus_epi16(out, zero), _mm_set1_epi32(int(kRgbMask)));
    const __m128i clear = _mm_packs_epi16(_mm_cmpeq_epi16(BroadcastAlpha(s), zero), zero);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d),
                     _mm_or_si128(_mm_andnot_si128(clear, blended), _mm_and_si128(clear, dv)));
}

// ---- the same samples eight a step, for processors that have AVX2 ----
//
// Pixels k .. k + 7 of a span are held as two registers of 16-bit lanes,
// pixels (0, 1 | 4, 5) and (2, 3 | 6, 7), the order in which a row of
// eight unpacks and packs again within the 128-bit halves. Most steps are
// bound by the one port that shuffles, so lanes are moved by loads, blends
// and shifts wherever those do the same. Coordinates go in 32-bit lanes:
// inside the span every texel index lies within the padded image, which
// MappedWideFits keeps small enough.

// a * 256 + (b - a) * f over 256 per 16-bit lane, as in BilinearInnerPair.
__attribute__((target("avx2"))) inline __m256i LerpAvx2(__m256i a, __m256i b, __m256i f) {
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_slli_epi16(a, 8), _mm256_mullo_epi16(_mm256_sub_epi16(b, a), f)),
                             8);
}

// Byte `at` of each 128-bit half into the low bytes of its first four
// 16-bit lanes and byte at2 into those of the other four: bits 8..15 of a
// coordinate's 32-bit lane, the bilinear weight, for one or two pixels.
__attribute__((target("avx2"))) inline __m256i SpreadByteAvx2(__m256i c, char at, char at2) {
    constexpr char z = char(0x80);
    return _mm256_shuffle_epi8(c, _mm256_setr_epi8(at, z, at, z, at, z, at, z, at2, z, at2, z, at2, z, at2, z,  //
                                                   at, z, at, z, at, z, at, z, at2, z, at2, z, at2, z, at2, z));
}

__attribute__((target("avx2"))) inline __m256i AlphaLanesAvx2(__m256i px16) {
    return _mm256_shuffle_epi8(px16, _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15,  //
                                                      6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15));
}

// The two neighbouring texels at each of the offsets at[p], at[p + 1],
// at[p + 4] and at[p + 5] from row, in that order: one register's pixels.
// Broadcasting loads and dword blends, no shuffles.
__attribute__((target("avx2"))) inline __m256i TexelPairAvx2(const uint32_t* texels) {
    uint64_t pair;  // texels are aligned to 4 bytes only
    std::memcpy(&pair, texels, sizeof pair);
    return _mm256_set1_epi64x(int64_t(pair));
}

__attribute__((target("avx2"))) inline __m256i TexelPairsAvx2(const uint32_t* row, const int32_t* at, int p) {
    return _mm256_blend_epi32(_mm256_blend_epi32(TexelPairAvx2(row + at[p]), TexelPairAvx2(row + at[p + 1]), 0x0C),
                              _mm256_blend_epi32(TexelPairAvx2(row + at[p + 4]), TexelPairAvx2(row + at[p + 5]), 0xC0),
                              0xF0);
}

// Samples blended onto the pixels as BlendSampleLanes does.
template <bool kAdd>
__attribute__((target("avx2"))) inline __m256i BlendSampleLanesAvx2(__m256i d16, __m256i s, __m256i p16) {
    const __m256i sp = _mm256_mullo_epi16(s, p16);
    if (kAdd) return _mm256_add_epi16(d16, Div255x16(sp));
    const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(255), Div255x16(AlphaLanesAvx2(sp)));
    return Div255x16(_mm256_add_epi16(sp, _mm256_mullo_epi16(d16, keep)));
}

// Samples and blends columns [k, end) of the span whose texels all lie in
// memory, eight a step, the last step masked; the same bytes as the pairs.
// u and v are column k's coordinates and are left at end's.
template <bool kAdd>
__attribute__((target("avx2"))) void MappedSpanAvx2(uint32_t* d, const TexelSource& src, const ImagePaint& ip,
                                                    int k, int end, int64_t& u, int64_t& v, int64_t du, int64_t dv) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i alphaOr = _mm256_set1_epi32(int(src.alphaOr));
    const __m256i p16 = _mm256_set1_epi16(short(ip.mode == kBlendNone ? 255 : ip.p));
    // (column, row) as 16-bit halves, times (1, stride): the texel offset.
    const __m256i across = _mm256_set1_epi32(1 | src.stride << 16);
    const __m256i rowHalf = _mm256_set1_epi32(int(0xFFFF0000u));
    const __m256i du8 = _mm256_set1_epi32(int(du)), dv8 = _mm256_set1_epi32(int(dv));
    const __m256i duStep = _mm256_set1_epi32(int(8 * du)), dvStep = _mm256_set1_epi32(int(8 * dv));
    const uint32_t* const top = src.pixels;
    const uint32_t* const bottom = src.pixels + src.stride;
    __m256i us = _mm256_add_epi32(_mm256_set1_epi32(int(u)), _mm256_mullo_epi32(lane, du8));
    __m256i vs = _mm256_add_epi32(_mm256_set1_epi32(int(v)), _mm256_mullo_epi32(lane, dv8));
    u += (end - k) * du, v += (end - k) * dv;
    alignas(32) int32_t at[8];
    for (; k < end; k += 8, us = _mm256_add_epi32(us, duStep), vs = _mm256_add_epi32(vs, dvStep)) {
        const int n = std::min(8, end - k);
        if (n < 8) {
            // The lanes past the span repeat its last column, so every lane
            // reads texels that exist.
            const __m256i col = _mm256_min_epi32(lane, _mm256_set1_epi32(n - 1));
            us = _mm256_add_epi32(_mm256_set1_epi32(_mm256_extract_epi32(us, 0)), _mm256_mullo_epi32(col, du8));
            vs = _mm256_add_epi32(_mm256_set1_epi32(_mm256_extract_epi32(vs, 0)), _mm256_mullo_epi32(col, dv8));
        }
        const __m256i texel = _mm256_madd_epi16(
            _mm256_or_si256(_mm256_srli_epi32(us, kFixShift), _mm256_and_si256(vs, rowHalf)), across);
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), texel);
        // Read back from memory: cheaper than moving lanes out one by one.
        __asm__("" : "+m"(at));
        const __m256i topA = _mm256_or_si256(TexelPairsAvx2(top, at, 0), alphaOr);
        const __m256i bottomA = _mm256_or_si256(TexelPairsAvx2(bottom, at, 0), alphaOr);
        const __m256i topB = _mm256_or_si256(TexelPairsAvx2(top, at, 2), alphaOr);
        const __m256i bottomB = _mm256_or_si256(TexelPairsAvx2(bottom, at, 2), alphaOr);
        const __m256i any = _mm256_or_si256(_mm256_or_si256(topA, bottomA), _mm256_or_si256(topB, bottomB));
        if (_mm256_testz_si256(any, any)) continue;  // clear texels: nothing to blend
        // Columns blended first: one pixel's two texel columns per 128-bit half.
        const __m256i col0 = LerpAvx2(_mm256_unpacklo_epi8(topA, zero), _mm256_unpacklo_epi8(bottomA, zero),
                                      SpreadByteAvx2(vs, 1, 1));
        const __m256i col1 = LerpAvx2(_mm256_unpackhi_epi8(topA, zero), _mm256_unpackhi_epi8(bottomA, zero),
                                      SpreadByteAvx2(vs, 5, 5));
        const __m256i col2 = LerpAvx2(_mm256_unpacklo_epi8(topB, zero), _mm256_unpacklo_epi8(bottomB, zero),
                                      SpreadByteAvx2(vs, 9, 9));
        const __m256i col3 = LerpAvx2(_mm256_unpackhi_epi8(topB, zero), _mm256_unpackhi_epi8(bottomB, zero),
                                      SpreadByteAvx2(vs, 13, 13));
        const __m256i sA = LerpAvx2(_mm256_unpacklo_epi64(col0, col1), _mm256_unpackhi_epi64(col0, col1),
                                    SpreadByteAvx2(us, 1, 5));
        const __m256i sB = LerpAvx2(_mm256_unpacklo_epi64(col2, col3), _mm256_unpackhi_epi64(col2, col3),
                                    SpreadByteAvx2(us, 9, 13));
        const __m256i inSpan = n == 8 ? _mm256_set1_epi32(-1) : _mm256_cmpgt_epi32(_mm256_set1_epi32(n), lane);
        int* const out = reinterpret_cast<int*>(d + k);
        const __m256i dv8px = n == 8 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out))
                                     : _mm256_maskload_epi32(out, inSpan);
        const __m256i blended = _mm256_and_si256(
            _mm256_packus_epi16(BlendSampleLanesAvx2<kAdd>(_mm256_unpacklo_epi8(dv8px, zero), sA, p16),
                                BlendSampleLanesAvx2<kAdd>(_mm256_unpackhi_epi8(dv8px, zero), sB, p16)),
            _mm256_set1_epi32(int(kRgbMask)));
        // A sample without alpha leaves its pixel's bytes alone, as the
        // narrow paths skip it (samples fit in bytes: packing keeps them).
        const __m256i samples = _mm256_packus_epi16(sA, sB);
        const __m256i clear = _mm256_cmpeq_epi32(_mm256_andnot_si256(_mm256_set1_epi32(int(kRgbMask)), samples), zero);
        const __m256i result = _mm256_blendv_epi8(blended, dv8px, clear);
        if (n == 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), result);
        else _mm256_maskstore_epi32(out, inSpan, result);
    }
}

using MappedSpan = void (*)(uint32_t* d, const TexelSource& src, const ImagePaint& ip, int k, int end, int64_t& u,
                            int64_t& v, int64_t du, int64_t dv);

// The wide span works in 32-bit lanes: texel indices of the padded image
// with 16 fraction bits, and texel offsets, and takes column, row and
// stride as 16-bit halves.
bool MappedWideFits(const TexelSource& src) {
    constexpr int64_t kLaneMax = int64_t(1) << 31;
    constexpr int kHalfMax = 1 << 15;
    return src.ready && src.width + 2 < kHalfMax && src.height + 2 < kHalfMax && src.stride < kHalfMax &&
           int64_t(src.stride) * (src.height + 2) < kLaneMax;
}

// Narrows [kLo, kHi) to the columns k (0 based from the row's first pixel)
// for which lo < f0 + k * df < hi, give or take a column: the samples there
// are bounds-checked anyway.
void LinearSpan(double f0, double df, double lo, double hi, double& kLo, double& kHi) {
    if (df == 0) {
        if (!(f0 > lo && f0 < hi)) kLo = kHi = 0;
        return;
    }
    double a = (lo - f0) / df, b = (hi - f0) / df;
    if (a > b) std::swap(a, b);
    kLo = std::max(kLo, std::floor(a));
    kHi = std::min(kHi, std::ceil(b) + 1);
}

// std::llround(x * kFixOne) without the library call that every row of a
// drawing made: halves away from zero, the same integer for every x.
inline int64_t RoundToFix(double x) {
    x *= kFixOne;
    if (!(std::fabs(x) < 0x1p62)) return std::llround(x);
    const int64_t whole = int64_t(x);
    const double part = x - double(whole);  // exact: the fraction of a double is one too
    return whole + (part >= 0.5) - (part <= -0.5);
}

struct Mapping {
    // Texel-centre sample coordinates at the centre of pixel (0, 0) and
    // their steps per pixel along x and y.
    double u0, v0, dudx, dvdx, dudy, dvdy;
};

// A transformed drawing's rows, shared out in bands.
struct MappedJob {
    Framebuffer* fb;
    TexelSource src;
    ImagePaint ip;
    Mapping m;
    int bx0, bx1;
};

void MappedRows(const void* job, int by0, int by1) {
    const MappedJob& j = *static_cast<const MappedJob*>(job);
    Framebuffer& fb = *j.fb;
    const TexelSource& src = j.src;
    const ImagePaint& ip = j.ip;
    const Mapping& m = j.m;
    const int bx0 = j.bx0, bx1 = j.bx1;
    const double w = src.width, h = src.height;
    const int64_t du = std::llround(m.dudx * kFixOne), dv = std::llround(m.dvdx * kFixOne);
    MappedSpan wide = nullptr;
    if (HasAvx2() && MappedWideFits(src)) wide = ip.mode == kBlendAdd ? MappedSpanAvx2<true> : MappedSpanAvx2<false>;
    for (int py = by0; py < by1; ++py) {
        const double rowU = m.u0 + m.dudy * py + m.dudx * bx0;
        const double rowV = m.v0 + m.dvdy * py + m.dvdx * bx0;
        double kLo = 0, kHi = bx1 - bx0;
        LinearSpan(rowU, m.dudx, -1, w, kLo, kHi);
        LinearSpan(rowV, m.dvdx, -1, h, kLo, kHi);
        if (kLo >= kHi) continue;
        const int k0 = int(kLo), k1 = int(kHi);
        int64_t u = RoundToFix(rowU + m.dudx * k0);
        int64_t v = RoundToFix(rowV + m.dvdx * k0);
        uint32_t* d = fb.pixels + py * kW + bx0;
        // [a, b): the columns whose four texels all lie in memory (the
        // image and its clear ring), found exactly in fixed point (the set
        // is one interval along the row) from an estimate in doubles.
        int a = k0, b = k0;
        if (src.ready) {
            auto inside = [&](int k) {
                const int64_t i = (u + (k - k0) * du) >> kFixShift, jj = (v + (k - k0) * dv) >> kFixShift;
                return i >= -src.pad && jj >= -src.pad && i + 1 < src.width + src.pad && jj + 1 < src.height + src.pad;
            };
            double iLo = k0, iHi = k1;
            if (!src.pad) {
                LinearSpan(rowU, m.dudx, 0, w - 1, iLo, iHi);
                LinearSpan(rowV, m.dvdx, 0, h - 1, iLo, iHi);
            }
            a = int(std::clamp(iLo, double(k0), double(k1)));
            b = int(std::clamp(iHi, double(a), double(k1)));
            while (a < b && !inside(a)) ++a;
            while (b > a && !inside(b - 1)) --b;
            if (a < b) {
                while (a > k0 && inside(a - 1)) --a;
                while (b < k1 && inside(b)) ++b;
            } else {
                a = b = k0;
            }
        }
        int k = k0;
        auto edge = [&](int end) {
            for (; k + 2 <= end; k += 2, u += 2 * du, v += 2 * dv) {
                const __m128i s = _mm_unpacklo_epi64(Bilinear(src, u, v), Bilinear(src, u + du, v + dv));
                if ((_mm_extract_epi16(s, 3) | _mm_extract_epi16(s, 7)) != 0) BlendSamplePair(d + k, s, ip);
            }
            for (; k < end; ++k, u += du, v += dv) {
                const __m128i s = Bilinear(src, u, v);
                if (_mm_extract_epi16(s, 3) != 0) d[k] = BlendSample(d[k], s, ip);
            }
        };
        if (src.pad) {
            // Outside [a, b) a sample's texels all lie beyond the image:
            // clear, so nothing to draw there.
            u += (a - k0) * du, v += (a - k0) * dv, k = a;
        } else {
            edge(a);
        }
        if (wide && k < b) {
            wide(d, src, ip, k, b, u, v, du, dv);
            k = b;
        }
        const __m128i alphaOr = _mm_set1_epi32(int(src.alphaOr));
        for (; k + 2 <= b; k += 2, u += 2 * du, v += 2 * dv) {
            const __m128i s = BilinearInnerPair(src, u, v, du, dv, alphaOr);
            if ((_mm_extract_epi16(s, 3) | _mm_extract_epi16(s, 7)) != 0) BlendSamplePair(d + k, s, ip);
        }
        edge(src.pad ? b : k1);
    }
}

}  // namespace

void RasterImageTransformed(Framebuffer& fb, const Image& img, BlendState blend, double x, double y, double cx,
                            double cy, double sx, double sy, double angle, bool transparent, bool flip) {
    ImagePaint ip;
    if (!ImageUsable(img) || !MakeImagePaint(blend, transparent, ip)) return;
    for (double v : {x, y, cx, cy, sx, sy, angle})
        if (!std::isfinite(v)) return;
    if (std::fabs(sx) < kMinScale || std::fabs(sy) < kMinScale) return;
    if (angle == 0 && sx == 1 && sy == 1) {
        // Unturned and unscaled: copy whole pixels, crisp.
        const double left = std::floor((flip ? x + cx - img.width : x - cx) + 0.5);
        const double top = std::floor(y - cy + 0.5);
        if (std::fabs(left) > 1e9 || std::fabs(top) > 1e9) return;
        Blit(fb, img, ip, int64_t(left), int64_t(top), flip);
        return;
    }
    const double c = same::Cos(angle), s = same::Sin(angle);
    const double fs = flip ? -1 : 1;
    // Screen bounds of the image's sampled area (a half texel around it).
    const double w = img.width, h = img.height;
    double xMin = 1e300, xMax = -1e300, yMin = 1e300, yMax = -1e300;
    for (double u : {-0.5, w + 0.5}) {
        for (double v : {-0.5, h + 0.5}) {
            const double lu = fs * (u - cx) * sx, lv = (v - cy) * sy;
            const double px = x + lu * c - lv * s, py = y + lu * s + lv * c;
            xMin = std::min(xMin, px), xMax = std::max(xMax, px);
            yMin = std::min(yMin, py), yMax = std::max(yMax, py);
        }
    }
    if (!(xMax > 0 && yMax > 0 && xMin < kW && yMin < kH)) return;
    const int bx0 = int(std::clamp(std::floor(xMin - 0.5), 0.0, double(kW)));
    const int bx1 = int(std::clamp(std::ceil(xMax + 0.5), 0.0, double(kW)));
    const int by0 = int(std::clamp(std::floor(yMin - 0.5), 0.0, double(kH)));
    const int by1 = int(std::clamp(std::ceil(yMax + 0.5), 0.0, double(kH)));
    // Inverse of the mapping above, at pixel centres, in texel-centre
    // coordinates (texel i has its centre at i + 0.5).
    Mapping m;
    m.dudx = fs * c / sx, m.dudy = fs * s / sx;
    m.dvdx = -s / sy, m.dvdy = c / sy;
    const double ox = 0.5 - x, oy = 0.5 - y;
    m.u0 = cx - 0.5 + m.dudx * ox + m.dudy * oy;
    m.v0 = cy - 0.5 + m.dvdx * ox + m.dvdy * oy;
    const int padded = img.width + 2;
    const bool ready = transparent && img.premultiplied.size() == size_t(padded) * size_t(img.height + 2);
    const TexelSource src{ready ? img.premultiplied.data() + padded + 1 : img.pixels.data(),
                          img.width,
                          img.height,
                          ready ? padded : img.width,
                          ready ? 1 : 0,
                          ready || !transparent,
                          transparent ? 0u : 0xFF000000u};
    const MappedJob job{&fb, src, ip, m, bx0, bx1};
    RunBands(&job, MappedRows, by0, by1, bx1 - bx0);
}
