// Images drawn upright at their own size: each row blended by its alpha
// runs (clear runs skipped, opaque ones copied or added, mixed ones
// blended), four pixels a step with SSE2 or eight with AVX2, mirrored rows
// and rows without runs blended whole; the rows shared out in bands.
#include "kit/draw/image_blit.h"

#include "kit/draw/bands.h"
#include "kit/draw/blend.h"
#include "kit/draw/image_paint.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>
#include <cstdint>

using namespace raster;

namespace {

inline uint32_t BlendImagePixel(uint32_t d, uint32_t s, const ImagePaint& ip) {
    if (ip.mode == kBlendNone && !ip.useAlpha) return s & kRgbMask;
    const uint32_t alpha = ip.useAlpha ? Alpha(s) : 255;
    const uint32_t a = ip.mode == kBlendNone ? alpha : Div255(alpha * ip.p);
    return ip.mode == kBlendAdd ? AddScaled(d, s, a) : Mix(d, s, a);
}

// Blend weights of two pixels per register (16-bit lanes B, G, R, A):
// the image's alpha (or 255) scaled by the parameter unless the mode is
// none.
template <int kMode, bool kUseAlpha>
inline __m128i WeightHalf(__m128i s16, __m128i p16, __m128i full) {
    __m128i a = kUseAlpha ? BroadcastAlpha(s16) : full;
    if (kMode != kBlendNone) a = Div255x8(_mm_mullo_epi16(a, p16));
    return a;
}

// Four pixels a step. Additive blends add the scaled source as saturating
// bytes, the same as adding in 16 bits and packing with saturation.
template <int kMode, bool kUseAlpha>
void BlendImageRowSse2(uint32_t* d, const uint32_t* s, int n, const ImagePaint& ip) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i p16 = _mm_set1_epi16(short(ip.p));
    const __m128i full = _mm_set1_epi16(255);
    const __m128i mask = _mm_set1_epi32(int(kRgbMask));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i sLo = _mm_unpacklo_epi8(sv, zero), sHi = _mm_unpackhi_epi8(sv, zero);
        const __m128i aLo = WeightHalf<kMode, kUseAlpha>(sLo, p16, full);
        const __m128i aHi = WeightHalf<kMode, kUseAlpha>(sHi, p16, full);
        __m128i out;
        if (kMode == kBlendAdd) {
            const __m128i add = _mm_packus_epi16(Div255x8(_mm_mullo_epi16(sLo, aLo)), Div255x8(_mm_mullo_epi16(sHi, aHi)));
            out = _mm_adds_epu8(dv, add);
        } else {
            const __m128i lo = Div255x8(_mm_add_epi16(_mm_mullo_epi16(sLo, aLo),
                                                      _mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), _mm_sub_epi16(full, aLo))));
            const __m128i hi = Div255x8(_mm_add_epi16(_mm_mullo_epi16(sHi, aHi),
                                                      _mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), _mm_sub_epi16(full, aHi))));
            out = _mm_packus_epi16(lo, hi);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_and_si128(out, mask));
    }
    for (; i < n; ++i) d[i] = BlendImagePixel(d[i], s[i], ip);
}

// The same eight pixels a step, for processors that have AVX2 (chosen at
// run time); the rest of the row goes four at a time.
template <int kMode, bool kUseAlpha>
__attribute__((target("avx2"))) inline __m256i WeightHalfAvx2(__m256i s16, __m256i p16, __m256i full) {
    __m256i a = full;
    if (kUseAlpha)
        a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    if (kMode != kBlendNone) a = Div255x16(_mm256_mullo_epi16(a, p16));
    return a;
}

// Eight pixels of the wide loop, for callers that keep p16 (the parameter
// in every 16-bit lane) in a register across many short spans.
template <int kMode, bool kUseAlpha>
__attribute__((target("avx2"), always_inline)) inline void BlendStepAvx2(uint32_t* d, const uint32_t* s, __m256i p16) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i mask = _mm256_set1_epi32(int(kRgbMask));
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    const __m256i sLo = _mm256_unpacklo_epi8(sv, zero), sHi = _mm256_unpackhi_epi8(sv, zero);
    const __m256i aLo = WeightHalfAvx2<kMode, kUseAlpha>(sLo, p16, full);
    const __m256i aHi = WeightHalfAvx2<kMode, kUseAlpha>(sHi, p16, full);
    const __m256i out = AddOrMixAvx2<kMode == kBlendAdd>(dv, sLo, sHi, aLo, aHi);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_and_si256(out, mask));
}

template <int kMode, bool kUseAlpha>
__attribute__((target("avx2"))) void BlendImageRowAvx2(uint32_t* d, const uint32_t* s, int n, const ImagePaint& ip) {
    const __m256i p16 = _mm256_set1_epi16(short(ip.p));
    int i = 0;
    for (; i + 8 <= n; i += 8) BlendStepAvx2<kMode, kUseAlpha>(d + i, s + i, p16);
    if (i < n) BlendImageRowSse2<kMode, kUseAlpha>(d + i, s + i, n - i, ip);
}

// Opaque pixels added at parameter p, eight a step; returns how many.
__attribute__((target("avx2"))) int AddOpaqueAvx2(uint32_t* d, const uint32_t* s, int n, uint32_t p) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i p16 = _mm256_set1_epi16(short(p));
    const __m256i mask = _mm256_set1_epi32(int(kRgbMask));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i sv = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)), mask);
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        __m256i add = sv;
        if (p != 255)
            add = _mm256_packus_epi16(Div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(sv, zero), p16)),
                                      Div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(sv, zero), p16)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_and_si256(_mm256_adds_epu8(dv, add), mask));
    }
    return i;
}

// A row blend for one paint, chosen once per drawing (the drawings that
// blend whole rows: mirrored ones and those without alpha runs).
using ImageRowBlend = void (*)(uint32_t* d, const uint32_t* s, int n, const ImagePaint& ip);

void CopyImageRow(uint32_t* d, const uint32_t* s, int n, const ImagePaint&) {
    for (int i = 0; i < n; ++i) d[i] = s[i] & kRgbMask;
}

// The wide loop hands rows shorter than its step to the narrow one whole.
template <int kMode, bool kUseAlpha>
ImageRowBlend ImageRowAs() {
    return HasAvx2() ? BlendImageRowAvx2<kMode, kUseAlpha> : BlendImageRowSse2<kMode, kUseAlpha>;
}

ImageRowBlend PickImageRow(const ImagePaint& ip) {
    if (ip.mode == kBlendNone && !ip.useAlpha) return CopyImageRow;
    if (ip.useAlpha) {
        if (ip.mode == kBlendAdd) return ImageRowAs<kBlendAdd, true>();
        if (ip.mode == kBlendAlpha) return ImageRowAs<kBlendAlpha, true>();
        return ImageRowAs<kBlendNone, true>();
    }
    if (ip.mode == kBlendAdd) return ImageRowAs<kBlendAdd, false>();
    return ImageRowAs<kBlendAlpha, false>();
}

void BlendImageRow(uint32_t* d, const uint32_t* s, int n, const ImagePaint& ip) { PickImageRow(ip)(d, s, n, ip); }

// Pixels whose alpha is 255: the blend weight is the parameter alone, so
// none and full alpha copy, and a full add is a saturating byte add.
void BlendOpaqueRow(uint32_t* d, const uint32_t* s, int n, const ImagePaint& ip) {
    int i = 0;
    const __m128i mask = _mm_set1_epi32(int(kRgbMask));
    if (ip.mode == kBlendNone || (ip.mode == kBlendAlpha && ip.p == 255)) {
        for (; i < n; ++i) d[i] = s[i] & kRgbMask;
        return;
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i p16 = _mm_set1_epi16(short(ip.p));
    if (ip.mode == kBlendAdd) {
        if (n >= 8 && HasAvx2()) i = AddOpaqueAvx2(d, s, n, ip.p);
        for (; i + 4 <= n; i += 4) {
            const __m128i sv = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), mask);
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
            __m128i add = sv;
            if (ip.p != 255) {
                const __m128i lo = Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), p16));
                const __m128i hi = Div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), p16));
                add = _mm_packus_epi16(lo, hi);
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_and_si128(_mm_adds_epu8(dv, add), mask));
        }
    } else {
        const __m128i ia = _mm_set1_epi16(short(255 - ip.p));
        for (; i + 4 <= n; i += 4) {
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
            const __m128i lo = Div255x8(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), p16),
                                                      _mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), ia)));
            const __m128i hi = Div255x8(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), p16),
                                                      _mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), ia)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_and_si128(_mm_packus_epi16(lo, hi), mask));
        }
    }
    for (; i < n; ++i) d[i] = BlendImagePixel(d[i], s[i], ip);
}

// Columns [c0, c1) of one image row onto d (where column c0 lands) by the
// row's alpha runs: transparent ones leave the framebuffer as it is,
// exactly what blending them would give. s is the row's pixels, or with
// packed its first stretch (see Image::packed), each stretch following the
// last one's pixels. mixed(d, s, n, room) blends a mixed span of n pixels
// with room columns from d to c1.
template <class Mixed>
__attribute__((always_inline)) inline void WalkRuns(uint32_t* d, const uint32_t* s, bool packed,
                                                    const uint32_t* run, const uint32_t* runEnd, int c0, int c1,
                                                    const ImagePaint& ip, const Mixed& mixed) {
    int start = 0, done = c0;
    int stretch = 0;  // the column s holds first
    bool inStretch = false;
    for (; run < runEnd && start < c1; ++run) {
        const int end = int(*run >> kRunKindBits), kind = int(*run & ((1u << kRunKindBits) - 1));
        if (kind == int(kRunClear)) {
            if (packed && inStretch) s += start - stretch, inStretch = false;
            start = end;
            continue;
        }
        if (packed && !inStretch) stretch = start, inStretch = true;
        const int a = std::max(start, done);
        int b = std::min(end, c1);
        start = end;
        if (a >= b) continue;
        if (kind == int(kRunOpaque)) {
            BlendOpaqueRow(d + (a - c0), s + (a - stretch), b - a, ip);
        } else {
            // A mixed run of a whole row is rounded up to whole steps of the
            // wide loop: the columns it takes in are blended exactly once
            // all the same. A packed stretch has no columns past its end to
            // take in; its last step leaves them out itself.
            if (!packed) b = std::min(c1, a + ((b - a + kMixedStep - 1) & -kMixedStep));
            mixed(d + (a - c0), s + (a - stretch), b - a, c1 - a);
        }
        done = b;
    }
}

// Mixed spans, eight pixels a step with the parameter held in a register:
// a mostly clear image has thousands of spans a few pixels long. A last
// step short of eight, with room for eight, blends eight with the source
// pixels past the span made clear (which leaves their columns' bytes as
// they were); it may read up to seven pixels past the span's source.
template <int kMode>
struct MixedSpanAvx2 {
    __m256i p16;
    const ImagePaint* ip;
    __attribute__((target("avx2"))) void operator()(uint32_t* d, const uint32_t* s, int n, int room) const {
        int i = 0;
        for (; i + 8 <= n; i += 8) BlendStepAvx2<kMode, true>(d + i, s + i, p16);
        if (i == n) return;
        if (room - i < 8) {
            BlendImageRowSse2<kMode, true>(d + i, s + i, n - i, *ip);
            return;
        }
        const __m256i inSpan = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        alignas(32) uint32_t last[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(last),
                           _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)), inSpan));
        BlendStepAvx2<kMode, true>(d + i, last, p16);
    }
};

template <int kMode>
struct MixedSpanSse2 {
    const ImagePaint* ip;
    void operator()(uint32_t* d, const uint32_t* s, int n, int) const { BlendImageRowSse2<kMode, true>(d, s, n, *ip); }
};

using RunsRow = void (*)(uint32_t* d, const uint32_t* s, bool packed, const uint32_t* run, const uint32_t* runEnd,
                         int c0, int c1, const ImagePaint& ip);

template <int kMode>
__attribute__((target("avx2"))) void BlendRunsRowAvx2(uint32_t* d, const uint32_t* s, bool packed,
                                                      const uint32_t* run, const uint32_t* runEnd, int c0, int c1,
                                                      const ImagePaint& ip) {
    const MixedSpanAvx2<kMode> mixed{_mm256_set1_epi16(short(ip.p)), &ip};
    WalkRuns(d, s, packed, run, runEnd, c0, c1, ip, mixed);
}

template <int kMode>
void BlendRunsRowSse2(uint32_t* d, const uint32_t* s, bool packed, const uint32_t* run, const uint32_t* runEnd,
                      int c0, int c1, const ImagePaint& ip) {
    WalkRuns(d, s, packed, run, runEnd, c0, c1, ip, MixedSpanSse2<kMode>{&ip});
}

// Chosen once per drawing, for transparent drawing (the runs matter only
// then).
template <int kMode>
RunsRow RunsRowAs() {
    return HasAvx2() ? BlendRunsRowAvx2<kMode> : BlendRunsRowSse2<kMode>;
}

RunsRow PickRunsRow(const ImagePaint& ip) {
    if (ip.mode == kBlendAdd) return RunsRowAs<kBlendAdd>();
    if (ip.mode == kBlendAlpha) return RunsRowAs<kBlendAlpha>();
    return RunsRowAs<kBlendNone>();
}

// A blit's rows, shared out in bands.
struct BlitJob {
    Framebuffer* fb;
    const Image* img;
    ImagePaint ip;
    int64_t x, y, x0;
    int n;
    bool flip;
};

void BlitRows(const void* job, int y0, int y1) {
    const BlitJob& j = *static_cast<const BlitJob*>(job);
    Framebuffer& fb = *j.fb;
    const Image& img = *j.img;
    const ImagePaint& ip = j.ip;
    const int64_t x = j.x, y = j.y, x0 = j.x0;
    const int n = j.n;
    if (!j.flip && ip.mode == kBlendNone && !ip.useAlpha) {
        for (int64_t row = y0; row < y1; ++row)
            BlendImageRow(fb.pixels + row * kW + x0, img.pixels.data() + (row - y) * img.width + (x0 - x), n, ip);
        return;
    }
    if (!j.flip && (!ip.useAlpha || img.rowRuns.size() == size_t(img.height) + 1)) {
        // Without alpha every pixel counts as opaque.
        const int c0 = int(x0 - x), c1 = c0 + n;
        if (!ip.useAlpha) {
            for (int64_t row = y0; row < y1; ++row)
                BlendOpaqueRow(fb.pixels + row * kW + x0, img.pixels.data() + (row - y) * img.width + c0, n, ip);
            return;
        }
        const RunsRow blendRuns = PickRunsRow(ip);
        const bool packed = img.packedRows.size() == size_t(img.height);
        const uint32_t* runs = img.alphaRuns.data();
        for (int64_t row = y0; row < y1; ++row) {
            const size_t r = size_t(row - y);
            const uint32_t* s = packed ? img.packed.data() + img.packedRows[r] : img.pixels.data() + r * img.width;
            blendRuns(fb.pixels + row * kW + x0, s, packed, runs + img.rowRuns[r], runs + img.rowRuns[r + 1], c0, c1, ip);
        }
        return;
    }
    uint32_t mirrored[kW];
    for (int64_t row = y0; row < y1; ++row) {
        const uint32_t* s = img.pixels.data() + (row - y) * img.width;
        if (j.flip) {
            const uint32_t* last = s + img.width - 1 - (x0 - x);
            for (int i = 0; i < n; ++i) mirrored[i] = last[-i];
            s = mirrored;
        } else {
            s += x0 - x;
        }
        BlendImageRow(fb.pixels + row * kW + x0, s, n, ip);
    }
}

}  // namespace

namespace raster {

void Blit(Framebuffer& fb, const Image& img, const ImagePaint& ip, int64_t x, int64_t y, bool flip) {
    const int64_t x0 = std::max<int64_t>(x, 0), x1 = std::min<int64_t>(x + img.width, kW);
    const int64_t y0 = std::max<int64_t>(y, 0), y1 = std::min<int64_t>(y + img.height, kH);
    if (x0 >= x1 || y0 >= y1) return;
    const BlitJob job{&fb, &img, ip, x, y, x0, int(x1 - x0), flip};
    RunBands(&job, BlitRows, int(y0), int(y1), job.n);
}

}  // namespace raster

void RasterImage(Framebuffer& fb, const Image& img, BlendState blend, int x, int y, bool transparent) {
    ImagePaint ip;
    if (!ImageUsable(img) || !MakeImagePaint(blend, transparent, ip)) return;
    Blit(fb, img, ip, x, y, false);
}
