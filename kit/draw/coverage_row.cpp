// Text rows: a run of 8-bit glyph coverage blended in one colour onto a
// framebuffer row, four pixels a step with SSE2 or eight with AVX2.
#include "kit/draw/coverage_row.h"

#include "kit/draw/blend.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

using namespace raster;

namespace {

// Text rows for processors that have AVX2: eight pixels a step, to the
// bytes of the four-pixel loop below. Glyph rows are short (8 to 30 px), so
// a row's last part step takes the last eight pixels again, those already
// done given no coverage (uncovered pixels keep every byte), and a row
// under eight pixels goes through masked loads and stores.
struct CoverageLanes {
    __m256i c16;     // the colour in each pixel's 16-bit channel lanes
    __m128i p16;     // the strength in eight 16-bit lanes
    __m256i spreadLo, spreadHi;  // weight bytes to the lanes of unpacklo / unpackhi
};

// Eight coverage bytes blended onto dv. kScale: the strength is below 255
// (at 255 the scaled weight is the coverage itself).
template <bool kAdd, bool kScale>
__attribute__((target("avx2"), always_inline)) inline __m256i CoverageStepAvx2(__m256i dv, uint64_t cov,
                                                                              const CoverageLanes& k) {
    const __m256i zero = _mm256_setzero_si256();
    const __m128i bytes = _mm_cvtsi64_si128(int64_t(cov));
    __m128i weights = bytes;
    if (kScale) {
        const __m128i w16 = Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(bytes, _mm_setzero_si128()), k.p16));
        weights = _mm_packus_epi16(w16, w16);
    }
    const __m256i both = _mm256_broadcastq_epi64(weights);
    const __m256i aLo = _mm256_shuffle_epi8(both, k.spreadLo), aHi = _mm256_shuffle_epi8(both, k.spreadHi);
    const __m256i out =
        _mm256_and_si256(AddOrMixAvx2<kAdd>(dv, k.c16, k.c16, aLo, aHi), _mm256_set1_epi32(int(kRgbMask)));
    const __m256i uncovered = _mm256_cmpeq_epi32(_mm256_cvtepu8_epi32(bytes), zero);
    return _mm256_blendv_epi8(out, dv, uncovered);
}

template <bool kAdd, bool kScale>
__attribute__((target("avx2"), always_inline)) inline void CoverageStoreAvx2(uint32_t* dst, uint64_t cov,
                                                                            const CoverageLanes& k) {
    if (cov == 0) return;
    __m256i* d = reinterpret_cast<__m256i*>(dst);
    _mm256_storeu_si256(d, CoverageStepAvx2<kAdd, kScale>(_mm256_loadu_si256(d), cov, k));
}

template <bool kAdd, bool kScale>
__attribute__((target("avx2"))) void CoverageRowAvx2(uint32_t* dst, const uint8_t* coverage, int count, uint32_t colour,
                                                     uint32_t p) {
    const char z = -1;  // a shuffle index that gives zero
    const CoverageLanes k{_mm256_cvtepu8_epi16(_mm_set1_epi32(int(colour))), _mm_set1_epi16(short(p)),
                          _mm256_setr_epi8(0, z, 0, z, 0, z, 0, z, 1, z, 1, z, 1, z, 1, z,  //
                                           4, z, 4, z, 4, z, 4, z, 5, z, 5, z, 5, z, 5, z),
                          _mm256_setr_epi8(2, z, 2, z, 2, z, 2, z, 3, z, 3, z, 3, z, 3, z,  //
                                           6, z, 6, z, 6, z, 6, z, 7, z, 7, z, 7, z, 7, z)};
    if (count < 8) {
        if (count <= 0) return;
        // Only the row's own coverage bytes are read.
        uint64_t cov = 0;
        int at = 0;
        if (count & 4) {
            uint32_t four;
            std::memcpy(&four, coverage, 4);
            cov = four, at = 4;
        }
        if (count & 2) {
            uint16_t two;
            std::memcpy(&two, coverage + at, 2);
            cov |= uint64_t(two) << (8 * at), at += 2;
        }
        if (count & 1) cov |= uint64_t(coverage[at]) << (8 * at);
        if (cov == 0) return;
        const __m256i inRow = _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        const __m256i dv = _mm256_maskload_epi32(reinterpret_cast<const int*>(dst), inRow);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(dst), inRow, CoverageStepAvx2<kAdd, kScale>(dv, cov, k));
        return;
    }
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t cov;
        std::memcpy(&cov, coverage + i, 8);
        CoverageStoreAvx2<kAdd, kScale>(dst + i, cov, k);
    }
    if (i < count) {
        const int back = count - 8;
        uint64_t cov;
        std::memcpy(&cov, coverage + back, 8);
        CoverageStoreAvx2<kAdd, kScale>(dst + back, cov & ~uint64_t(0) << (8 * (i - back)), k);
    }
}

using CoverageRowFn = void (*)(uint32_t*, const uint8_t*, int, uint32_t, uint32_t);

CoverageRowFn CoverageRowWide(int mode, uint32_t p) {
    const bool scale = p < 255;
    if (mode == kBlendAdd) return scale ? CoverageRowAvx2<true, true> : CoverageRowAvx2<true, false>;
    if (mode == kBlendAlpha && scale) return CoverageRowAvx2<false, true>;
    return CoverageRowAvx2<false, false>;
}

}  // namespace

void RasterCoverageRow(uint32_t* dst, const uint8_t* coverage, int stride, int count, uint32_t colour,
                       BlendState blend) {
    colour &= kRgbMask;
    const uint32_t p = uint32_t(std::clamp(blend.param, 0, 255));
    if (stride == 1 && HasAvx2()) return CoverageRowWide(blend.mode, p)(dst, coverage, count, colour, p);
    // Four pixels a step; pixels without coverage keep every byte.
    const __m128i zero = _mm_setzero_si128();
    const __m128i c16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(colour)), zero);
    const __m128i p16 = _mm_set1_epi16(short(p));
    const __m128i full = _mm_set1_epi16(255);
    const __m128i mask = _mm_set1_epi32(int(kRgbMask));
    const bool scaled = blend.mode == kBlendAdd || blend.mode == kBlendAlpha;
    int i = 0;
    for (; i + 4 <= count; i += 4, dst += 4, coverage += 4 * stride) {
        const uint32_t cov4 = uint32_t(coverage[0]) | uint32_t(coverage[stride]) << 8 |
                              uint32_t(coverage[2 * stride]) << 16 | uint32_t(coverage[3 * stride]) << 24;
        if (cov4 == 0) continue;
        const __m128i bytes = _mm_cvtsi32_si128(int(cov4));
        const __m128i spread = _mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, bytes), _mm_unpacklo_epi8(bytes, bytes));
        __m128i aLo = _mm_unpacklo_epi8(spread, zero), aHi = _mm_unpackhi_epi8(spread, zero);
        if (scaled) aLo = Div255x8(_mm_mullo_epi16(aLo, p16)), aHi = Div255x8(_mm_mullo_epi16(aHi, p16));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
        __m128i out;
        if (blend.mode == kBlendAdd) {
            out = _mm_adds_epu8(dv, _mm_packus_epi16(Div255x8(_mm_mullo_epi16(c16, aLo)),
                                                     Div255x8(_mm_mullo_epi16(c16, aHi))));
        } else {
            const __m128i lo = Div255x8(_mm_add_epi16(_mm_mullo_epi16(c16, aLo),
                                                      _mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), _mm_sub_epi16(full, aLo))));
            const __m128i hi = Div255x8(_mm_add_epi16(_mm_mullo_epi16(c16, aHi),
                                                      _mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), _mm_sub_epi16(full, aHi))));
            out = _mm_packus_epi16(lo, hi);
        }
        out = _mm_and_si128(out, mask);
        const __m128i uncovered = _mm_cmpeq_epi32(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero), zero);
        out = _mm_or_si128(_mm_andnot_si128(uncovered, out), _mm_and_si128(uncovered, dv));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), out);
    }
    count -= i;
    for (i = 0; i < count; ++i) {
        const uint32_t cov = coverage[i * stride];
        if (cov == 0) continue;
        if (blend.mode == kBlendAdd) {
            dst[i] = AddScaled(dst[i], colour, Div255(cov * p));
        } else {
            const uint32_t a = blend.mode == kBlendAlpha ? Div255(cov * p) : cov;
            dst[i] = Mix(dst[i], colour, a);
        }
    }
}
