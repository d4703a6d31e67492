// The CPU rasteriser. Everything clips against the 700 x 550 framebuffer
// before it loops, so no coordinate (however far off screen) costs time,
// and every inner loop works in integers so the pixels are the same on
// every run. Where a row runs four pixels at a time in SSE2, its scalar
// tail computes exactly the same; where the processor has AVX2, image rows,
// turned images and text rows take eight pixels a step to the same bytes.
#include "kit/draw/raster.h"
#include "kit/files/picture_bounds.h"

#include "kit/draw/bands.h"
#include "kit/files/png_fast.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace {

constexpr int kW = Framebuffer::kWidth;
constexpr int kH = Framebuffer::kHeight;
constexpr uint32_t kRgbMask = 0x00FFFFFF;
constexpr int kBlendNone = 0, kBlendAlpha = 1, kBlendAdd = 2;
// Below this scale an image covers less than a pixel per thousand texels:
// nothing worth drawing, and the inverse mapping would overflow.
constexpr double kMinScale = 1.0 / 1024;
// Fixed-point texture coordinates: 16 fraction bits, 8 of them used as
// bilinear weights.
constexpr int kFixShift = 16;
constexpr double kFixOne = 65536.0;
// Alpha runs: kinds, and the shortest run worth its own loop (shorter ones
// join the mixed runs around them, which blend any alpha exactly).
constexpr uint32_t kRunClear = 0, kRunOpaque = 1, kRunMixed = 2;
constexpr int kRunKindBits = 2;
constexpr int kMinRun = 8;
constexpr int kMixedStep = 8;  // pixels per step of the widest blend loop
// Images up to this many texels keep a premultiplied copy for turned and
// scaled drawing; bigger ones work it out per texel, to the same result.
constexpr size_t kPremultiplyMaxTexels = 128 * 128;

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

// ---- SSE2 helpers: two pixels per register as 16-bit lanes ----

inline __m128i Div255x8(__m128i x) {
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

inline __m128i BroadcastAlpha(__m128i px16) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// ---- primitives: one colour, alpha = 255 ----

struct Paint {
    int mode;     // kBlendNone: overwrite; kBlendAlpha: mix; kBlendAdd: saturating add
    uint32_t colour;
    uint32_t a;   // mix weight of the colour
    uint32_t add; // the colour scaled by a, packed, for kBlendAdd
};

// False when the paint cannot change a pixel.
bool MakePaint(BlendState blend, uint32_t colour, Paint& out) {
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

// Fills row y from x0 to x1 (exclusive), both already clipped.
inline void PaintRow(Framebuffer& fb, int y, int x0, int x1, const Paint& paint) {
    if (x0 < x1) PaintSpan(fb.pixels + y * kW + x0, x1 - x0, paint);
}

// ---- images: straight alpha per pixel ----

struct ImagePaint {
    int mode;
    uint32_t p;
    bool useAlpha;  // the image's alpha takes part (transparent drawing)
};

bool MakeImagePaint(BlendState blend, bool transparent, ImagePaint& out) {
    const uint32_t p = uint32_t(std::clamp(blend.param, 0, 255));
    out = ImagePaint{kBlendNone, 255, transparent};
    if (blend.mode == kBlendAlpha || blend.mode == kBlendAdd) {
        if (p == 0) return false;
        out.mode = blend.mode;
        out.p = p;
    }
    return true;
}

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
__attribute__((target("avx2"))) inline __m256i Div255x16(__m256i x) {
    x = _mm256_add_epi16(x, _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
}

template <int kMode, bool kUseAlpha>
__attribute__((target("avx2"))) inline __m256i WeightHalfAvx2(__m256i s16, __m256i p16, __m256i full) {
    __m256i a = full;
    if (kUseAlpha)
        a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    if (kMode != kBlendNone) a = Div255x16(_mm256_mullo_epi16(a, p16));
    return a;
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

bool g_wideAllowed = true;

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has && g_wideAllowed;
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

bool ImageUsable(const Image& img) {
    return img.width > 0 && img.height > 0 && img.pixels.size() >= size_t(img.width) * size_t(img.height);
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

// Copies the image with its top-left at (x, y); flip mirrors it.
void Blit(Framebuffer& fb, const Image& img, const ImagePaint& ip, int64_t x, int64_t y, bool flip) {
    const int64_t x0 = std::max<int64_t>(x, 0), x1 = std::min<int64_t>(x + img.width, kW);
    const int64_t y0 = std::max<int64_t>(y, 0), y1 = std::min<int64_t>(y + img.height, kH);
    if (x0 >= x1 || y0 >= y1) return;
    const BlitJob job{&fb, &img, ip, x, y, x0, int(x1 - x0), flip};
    RunBands(&job, BlitRows, int(y0), int(y1), job.n);
}

// ---- transformed images ----

inline uint32_t Premultiply(uint32_t t) {
    const uint32_t a = Alpha(t);
    if (a == 255) return t;
    return a << 24 | Rgb(Div255(Red(t) * a), Div255(Green(t) * a), Div255(Blue(t) * a));
}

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

// ---- thick segments ----

// Cuts the segment to the box [lo, hiX] x [lo, hiY] (Liang-Barsky); false
// when nothing of it is inside.
bool ClipSegment(double& ax, double& ay, double& bx, double& by, double lo, double hiX, double hiY) {
    const double dx = bx - ax, dy = by - ay;
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - lo, hiX - ax, ay - lo, hiY - ay};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    const double nax = ax + t0 * dx, nay = ay + t0 * dy;
    bx = ax + t1 * dx, by = ay + t1 * dy;
    ax = nax, ay = nay;
    return true;
}

// ceil(v) clamped to [0, limit], without a library call.
inline int CeilColumn(double v, int limit) {
    v = std::clamp(v, -1.0, double(limit));
    const int i = int(v);
    return std::clamp(i + (i < v), 0, limit);
}

// Fills the convex quad: the pixels whose centres are inside, a centre on
// a left or top edge counting as inside, in rows [rowLo, rowHi) alone.
void FillQuad(Framebuffer& fb, const Paint& paint, const double (&qx)[4], const double (&qy)[4], int rowLo,
              int rowHi) {
    struct Edge {
        double yTop, yBottom, x, slope;  // x at yTop, dx per unit of y
    };
    Edge edges[4];
    int count = 0;
    double yMin = qy[0], yMax = qy[0];
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) & 3;
        yMin = std::min(yMin, qy[i]), yMax = std::max(yMax, qy[i]);
        if (qy[i] == qy[j]) continue;  // a level edge bounds no row
        const int top = qy[i] < qy[j] ? i : j, bottom = top == i ? j : i;
        edges[count++] = {qy[top], qy[bottom], qx[top], (qx[bottom] - qx[top]) / (qy[bottom] - qy[top])};
    }
    const int row0 = std::max(rowLo, int(std::clamp(std::ceil(yMin - 0.5), 0.0, double(kH))));
    const int row1 = std::min(rowHi, int(std::clamp(std::ceil(yMax - 0.5), 0.0, double(kH))));
    const bool add = paint.mode == kBlendAdd;
    for (int row = row0; row < row1; ++row) {
        const double cy = row + 0.5;
        double left = 1e300, right = -1e300;
        for (int e = 0; e < count; ++e) {
            const Edge& ed = edges[e];
            if (cy < ed.yTop || cy >= ed.yBottom) continue;
            const double x = ed.x + (cy - ed.yTop) * ed.slope;
            left = std::min(left, x);
            right = std::max(right, x);
        }
        if (!(left < right)) continue;
        const int x0 = CeilColumn(left - 0.5, kW), x1 = CeilColumn(right - 0.5, kW);
        if (add) {
            AddSpan(fb.pixels + row * kW + x0, x1 - x0, paint.add);  // without a call: trail rows are short
        } else {
            PaintRow(fb, row, x0, x1, paint);
        }
    }
}

void ThickSegment(Framebuffer& fb, const Paint& paint, int x1, int y1, int x2, int y2, int thickness) {
    // A strip the segment cannot reach (it is filed under every strip it
    // might) skips the square root and the divisions.
    int rowLo = 0, rowHi = kH;
    BandClipRows(rowLo, rowHi);
    int64_t top, bottom;
    SegmentRows(y1, y2, thickness, top, bottom);
    if (bottom <= rowLo || top >= rowHi) return;
    const double dx = double(x2) - x1, dy = double(y2) - y1;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0) return;
    const double half = thickness / 2.0;
    // Past this margin the rectangle cannot reach the screen, so cutting
    // the line there changes no pixel and keeps the arithmetic small.
    const double margin = half + 2;
    // End points are pixel centres, as for the one-pixel line.
    double ax = x1 + 0.5, ay = y1 + 0.5, bx = x2 + 0.5, by = y2 + 0.5;
    auto inside = [&](double px, double py) {
        return px >= -margin && px <= kW + margin && py >= -margin && py <= kH + margin;
    };
    if (!(inside(ax, ay) && inside(bx, by)) && !ClipSegment(ax, ay, bx, by, -margin, kW + margin, kH + margin))
        return;
    const double nx = -dy / length * half, ny = dx / length * half;
    const double qx[4] = {ax + nx, bx + nx, bx - nx, ax - nx};
    const double qy[4] = {ay + ny, by + ny, by - ny, ay - ny};
    FillQuad(fb, paint, qx, qy, rowLo, rowHi);
}

// A one-pixel line from (x1, y1) towards (x2, y2), the end point left out so
// joined segments do not blend their joints twice. Each step along the
// major axis sets one pixel, its minor coordinate rounded from the exact
// line; only the steps inside the screen are visited.
void ThinSegment(Framebuffer& fb, const Paint& paint, int x1, int y1, int x2, int y2) {
    const int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
    if (dx == 0 && dy == 0) return;
    int rowLo = 0, rowHi = kH;
    BandClipRows(rowLo, rowHi);
    if (std::max(x1, x2) < 0 || std::min(x1, x2) >= kW || std::max(y1, y2) < rowLo || std::min(y1, y2) >= rowHi) return;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const int64_t a1 = xMajor ? x1 : y1, b1 = xMajor ? y1 : x1;
    const int64_t da = xMajor ? dx : dy, db = xMajor ? dy : dx;
    // [aFirst, aLimit) and [bFirst, bLimit): the drawable columns and rows
    // along the major and minor axes.
    const int64_t aFirst = xMajor ? 0 : rowLo, bFirst = xMajor ? rowLo : 0;
    const int64_t aLimit = xMajor ? kW : rowHi, bLimit = xMajor ? rowHi : kW;
    const int64_t sa = da > 0 ? 1 : -1, sb = db >= 0 ? 1 : -1;
    const int64_t ada = std::llabs(da), adb = std::llabs(db);
    int64_t tLo, tHi;
    if (sa > 0) {
        tLo = std::max<int64_t>(0, aFirst - a1);
        tHi = std::min<int64_t>(ada, aLimit - a1);
    } else {
        tLo = std::max<int64_t>(0, a1 - (aLimit - 1));
        tHi = std::min<int64_t>(ada, a1 + 1 - aFirst);
    }
    if (tLo >= tHi) return;
    // minor(t) = b1 + sb * floor((2 t adb + ada) / (2 ada)); the start
    // can need 128 bits (far off-screen ends), the steps after it do not.
    const int64_t den = 2 * ada;
    int64_t q, r;
    if (tLo <= INT32_MAX && adb <= INT32_MAX) {
        const int64_t num = 2 * tLo * adb + ada;  // below 2^63
        q = num / den, r = num % den;
    } else {
        const __int128 num = __int128(2 * tLo) * adb + ada;
        q = int64_t(num / den), r = int64_t(num % den);
    }
    // Walked as the pixel's index, one step along the major axis each
    // time and one along the minor one when the remainder carries (without
    // a branch: which steps carry follows no pattern).
    const int64_t a = a1 + sa * tLo;
    int64_t b = b1 + sb * q;
    int64_t at = xMajor ? b * kW + a : a * kW + b;
    const int64_t majorStep = xMajor ? sa : sa * kW, minorStep = xMajor ? sb * kW : sb;
    const auto walk = [&](auto paintPixel) {
        for (int64_t t = tLo; t < tHi; ++t) {
            if (b >= bFirst && b < bLimit) {
                paintPixel(fb.pixels[at]);
            } else if ((sb > 0) == (b >= bLimit)) {
                break;  // moving away from the screen
            }
            at += majorStep;
            r += 2 * adb;
            const int64_t carry = -int64_t(r >= den);
            r -= den & carry, b += sb & carry, at += minorStep & carry;
        }
    };
    switch (paint.mode) {
        case kBlendNone: walk([&](uint32_t& d) { PaintPixelIn<kBlendNone>(d, paint); }); break;
        case kBlendAlpha: walk([&](uint32_t& d) { PaintPixelIn<kBlendAlpha>(d, paint); }); break;
        default: walk([&](uint32_t& d) { PaintPixelIn<kBlendAdd>(d, paint); });
    }
}

}  // namespace

bool RasterAllowAvx2(bool allowed) {
    g_wideAllowed = allowed;
    return HasAvx2();
}

void RasterClear(Framebuffer& fb) {
    Framebuffer* const target = &fb;
    RunBands(
        &target,
        [](const void* job, int y0, int y1) {
            uint32_t* pixels = (*static_cast<Framebuffer* const*>(job))->pixels;
            std::memset(pixels + y0 * kW, 0, sizeof(uint32_t) * kW * size_t(y1 - y0));
        },
        0, kH, kW);
}

void RasterImage(Framebuffer& fb, const Image& img, BlendState blend, int x, int y, bool transparent) {
    ImagePaint ip;
    if (!ImageUsable(img) || !MakeImagePaint(blend, transparent, ip)) return;
    Blit(fb, img, ip, x, y, false);
}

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
    const double c = std::cos(angle), s = std::sin(angle);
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

void RasterSegment(Framebuffer& fb, BlendState blend, int x1, int y1, int x2, int y2, uint32_t colour,
                   int thickness) {
    Paint paint;
    if (!MakePaint(blend, colour, paint)) return;
    if (thickness <= 1) ThinSegment(fb, paint, x1, y1, x2, y2);
    else ThickSegment(fb, paint, x1, y1, x2, y2, thickness);
}

void RasterRect(Framebuffer& fb, BlendState blend, int x1, int y1, int x2, int y2, uint32_t colour, bool fill) {
    Paint paint;
    if (!MakePaint(blend, colour, paint)) return;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (x1 == x2 || y1 == y2) return;
    const int cx0 = std::clamp(x1, 0, kW), cx1 = std::clamp(x2, 0, kW);
    const int cy0 = std::clamp(y1, 0, kH), cy1 = std::clamp(y2, 0, kH);
    if (fill) {
        struct FillJob {
            Framebuffer* fb;
            Paint paint;
            int x0, x1;
        } const job{&fb, paint, cx0, cx1};
        RunBands(
            &job,
            [](const void* j, int y0, int y1) {
                const FillJob& f = *static_cast<const FillJob*>(j);
                for (int row = y0; row < y1; ++row) PaintRow(*f.fb, row, f.x0, f.x1, f.paint);
            },
            cy0, cy1, cx1 - cx0);
        return;
    }
    // Top and bottom rows in full, then the sides between them, so no
    // pixel is blended twice.
    const int64_t bottom = int64_t(y2) - 1, right = int64_t(x2) - 1;
    int rowLo = 0, rowHi = kH;
    BandClipRows(rowLo, rowHi);
    if (y1 >= rowLo && y1 < rowHi) PaintRow(fb, y1, cx0, cx1, paint);
    if (bottom != y1 && bottom >= rowLo && bottom < rowHi) PaintRow(fb, int(bottom), cx0, cx1, paint);
    const int side0 = std::clamp(y1 + 1, rowLo, rowHi), side1 = std::clamp(int(bottom), rowLo, rowHi);
    for (int row = side0; row < side1; ++row) {
        if (x1 >= 0 && x1 < kW) PaintPixel(fb.pixels[row * kW + x1], paint);
        if (right != x1 && right >= 0 && right < kW) PaintPixel(fb.pixels[row * kW + right], paint);
    }
}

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

namespace {

uint32_t RunKind(uint32_t pixel) {
    const uint32_t a = Alpha(pixel);
    return a == 0 ? kRunClear : a == 255 ? kRunOpaque : kRunMixed;
}

// One row's runs, appended to out: runs of a kind shorter than kMinRun are
// taken into the mixed runs, and neighbours of one kind are joined.
void AppendRowRuns(const uint32_t* row, int width, std::vector<uint32_t>& out) {
    const size_t first = out.size();
    auto append = [&](int end, uint32_t kind) {
        if (out.size() > first && (out.back() & ((1u << kRunKindBits) - 1)) == kind) out.pop_back();
        out.push_back(uint32_t(end) << kRunKindBits | kind);
    };
    int start = 0;
    while (start < width) {
        const uint32_t kind = RunKind(row[start]);
        int end = start + 1;
        while (end < width && RunKind(row[end]) == kind) ++end;
        append(end, end - start < kMinRun ? kRunMixed : kind);
        start = end;
    }
}

// Calls f(first, end) for each stretch of non-clear runs in a row of runs.
template <class F>
void ForEachStretch(const uint32_t* run, const uint32_t* runEnd, int width, F f) {
    int start = 0, stretch = -1;
    for (; run < runEnd; ++run) {
        const int end = int(*run >> kRunKindBits);
        if ((*run & ((1u << kRunKindBits) - 1)) == kRunClear) {
            if (stretch >= 0) f(stretch, start);
            stretch = -1;
        } else if (stretch < 0) {
            stretch = start;
        }
        start = end;
    }
    if (stretch >= 0) f(stretch, width);
}

// Packs the non-clear stretches (see Image::packed) of an image whose
// stretches come to at most this share of its pixels: for the others a
// blit reads most of the image anyway.
constexpr size_t kPackedShareDivisor = 2;

void PackStretches(Image& img) {
    const uint32_t* runs = img.alphaRuns.data();
    size_t total = 0;
    for (int y = 0; y < img.height; ++y)
        ForEachStretch(runs + img.rowRuns[y], runs + img.rowRuns[y + 1], img.width,
                       [&](int first, int last) { total += size_t(last - first); });
    if (total * kPackedShareDivisor > img.pixels.size()) return;
    img.packed.reserve(total + kMixedStep - 1);
    img.packedRows.reserve(size_t(img.height));
    for (int y = 0; y < img.height; ++y) {
        img.packedRows.push_back(uint32_t(img.packed.size()));
        const uint32_t* row = img.pixels.data() + size_t(y) * img.width;
        ForEachStretch(runs + img.rowRuns[y], runs + img.rowRuns[y + 1], img.width,
                       [&](int first, int last) { img.packed.insert(img.packed.end(), row + first, row + last); });
    }
    // The last stretch's last step may read this far past its end.
    img.packed.resize(total + kMixedStep - 1, 0);
}

}  // namespace

void PrepareImage(Image& img) {
    img.premultiplied.clear();
    img.alphaRuns.clear();
    img.rowRuns.clear();
    img.packed.clear();
    img.packedRows.clear();
    if (!ImageUsable(img)) return;
    if (img.pixels.size() <= kPremultiplyMaxTexels) {
        // A clear texel all round, so samples across the edge need no
        // bounds checks.
        const size_t padded = size_t(img.width) + 2;
        img.premultiplied.assign(padded * (size_t(img.height) + 2), 0);
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                img.premultiplied[(size_t(y) + 1) * padded + size_t(x) + 1] =
                    Premultiply(img.pixels[size_t(y) * img.width + x]);
    }
    img.rowRuns.reserve(size_t(img.height) + 1);
    for (int y = 0; y < img.height; ++y) {
        img.rowRuns.push_back(uint32_t(img.alphaRuns.size()));
        AppendRowRuns(img.pixels.data() + size_t(y) * img.width, img.width, img.alphaRuns);
    }
    img.rowRuns.push_back(uint32_t(img.alphaRuns.size()));
    PackStretches(img);
    img.alphaRuns.shrink_to_fit();
    img.premultiplied.shrink_to_fit();
}

bool LoadPngImage(const char* path, Image& out) {
    // The header is checked before any pixel memory is taken.
    if (!PictureWithinBounds(path)) return false;
    if (DecodeSimplePng(path, out.width, out.height, out.pixels)) {
        PrepareImage(out);
        return true;
    }
    int w, h, n;
    unsigned char* data = stbi_load(path, &w, &h, &n, 4);
    if (!data) return false;
    out.width = w;
    out.height = h;
    out.pixels.resize(size_t(w) * h);
    for (size_t i = 0; i < out.pixels.size(); ++i) {
        const unsigned char* p = data + 4 * i;
        out.pixels[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    stbi_image_free(data);
    PrepareImage(out);
    return true;
}

bool SaveBmp(const Framebuffer& fb, int x1, int y1, int x2, int y2, const char* path) {
    if (x1 < 0) x1 = 0;
    if (y1 < 0) y1 = 0;
    if (x2 > Framebuffer::kWidth) x2 = Framebuffer::kWidth;
    if (y2 > Framebuffer::kHeight) y2 = Framebuffer::kHeight;
    if (x2 <= x1 || y2 <= y1) return false;
    const int w = x2 - x1, h = y2 - y1;
    const int rowBytes = (w * 3 + 3) & ~3;
    const uint32_t dataSize = uint32_t(rowBytes) * h;
    unsigned char header[54] = {'B', 'M'};
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) header[at + i] = (v >> (8 * i)) & 0xFF;
    };
    put32(2, 54 + dataSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    header[26] = 1;
    header[28] = 24;
    put32(34, dataSize);
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    bool ok = fwrite(header, 1, 54, f) == 54;
    unsigned char row[Framebuffer::kWidth * 3 + 4] = {};
    for (int y = y2 - 1; ok && y >= y1; --y) {
        for (int x = 0; x < w; ++x) {
            uint32_t p = fb.pixels[y * Framebuffer::kWidth + x1 + x];
            row[3 * x] = p & 0xFF;
            row[3 * x + 1] = (p >> 8) & 0xFF;
            row[3 * x + 2] = (p >> 16) & 0xFF;
        }
        ok = fwrite(row, 1, rowBytes, f) == size_t(rowBytes);
    }
    ok = (fclose(f) == 0) && ok;
    return ok;
}
