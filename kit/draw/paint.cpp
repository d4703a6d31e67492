// A span of pixels painted in one colour (paint.h): filled, added four a
// step, or mixed four a step with SSE2.
#include "kit/draw/paint.h"

#include "kit/draw/blend.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

namespace raster {

// Bounds are the caller's to check. Overwrite and add return early, so the scalar loop at the end
// runs for the mix alone, on the up to three pixels left over.
void PaintSpan(uint32_t* d, int n, const Paint& paint) {
    int i = 0;
    if (paint.mode == kBlendNone) {
        std::fill(d, d + n, paint.colour);
        return;
    }
    if (paint.mode == kBlendAdd) {
        AddSpan(d, n, paint.add);
        return;
    } else {
        const __m128i zero = _mm_setzero_si128();
        const __m128i src = _mm_unpacklo_epi8(_mm_set1_epi32(int(paint.colour)), zero);
        // The colour's share is the same for each pixel, so it is multiplied once. Both shares
        // total at most 255 * 255, which fits an unsigned 16-bit lane: 200 at weight 128 over 100
        // gives 25600 + 12700 = 38300, or 150.
        const __m128i srcA = _mm_mullo_epi16(src, _mm_set1_epi16(short(paint.a)));
        const __m128i ia = _mm_set1_epi16(short(255 - paint.a));
        const __m128i mask = _mm_set1_epi32(int(kRgbMask));
        for (; i + 4 <= n; i += 4) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
            __m128i lo = Div255x8(_mm_add_epi16(srcA, _mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), ia)));
            __m128i hi = Div255x8(_mm_add_epi16(srcA, _mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), ia)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_and_si128(_mm_packus_epi16(lo, hi), mask));
        }
    }
    for (; i < n; ++i) PaintPixel(d[i], paint);
}

}  // namespace raster
