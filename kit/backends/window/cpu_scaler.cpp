#include "kit/backends/window/cpu_scaler.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

namespace {

// Seven bits of weight keep every product inside a 16-bit lane for SSE2.
constexpr int kWeightBits = 7;
constexpr int kWeightOne = 1 << kWeightBits;
constexpr uint32_t kRedBlue = 0x00FF00FF;
constexpr uint32_t kGreen = 0x0000FF00;

// (a * (128 - w) + b * w) / 128, per channel, on XRGB pixels; w in 0..128.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t w) {
    const uint32_t rb = ((a & kRedBlue) * (kWeightOne - w) + (b & kRedBlue) * w) >> kWeightBits;
    const uint32_t g = ((a & kGreen) * (kWeightOne - w) + (b & kGreen) * w) >> kWeightBits;
    return (rb & kRedBlue) | (g & kGreen);
}

uint32_t* Row(uint8_t* dst, int pitch, int y) { return reinterpret_cast<uint32_t*>(dst + size_t(y) * size_t(pitch)); }

// Source coordinate of each destination pixel's centre, as a first pixel
// and a weight of the next.
void SampleTable(int source, int dest, std::vector<int>& first, std::vector<int>& weight) {
    first.resize(size_t(dest));
    weight.resize(size_t(dest));
    for (int i = 0; i < dest; ++i) {
        const int64_t fixed = ((int64_t(2 * i + 1) * source * kWeightOne) / (2 * int64_t(dest))) - kWeightOne / 2;
        int64_t p = fixed >> kWeightBits;
        int w = int(fixed & (kWeightOne - 1));
        if (fixed < 0) p = 0, w = 0;
        if (p >= source - 1) p = source - 1, w = 0;
        first[size_t(i)] = int(p);
        weight[size_t(i)] = w;
    }
}

}  // namespace

void CpuScaler::prepare(int width, int height, const Letterbox& box) {
    if (width == preparedWidth_ && height == preparedHeight_ && box.width == preparedBox_.width &&
        box.height == preparedBox_.height)
        return;
    SampleTable(width, box.width, column_, columnWeight_);
    SampleTable(height, box.height, row_, rowWeight_);
    // One spare pixel: the four-pixel step reads the right neighbour of the
    // last column too (with weight 0).
    blendedRow_.assign(size_t(width) + 1, 0);
    preparedWidth_ = width;
    preparedHeight_ = height;
    preparedBox_ = box;
}

void CpuScaler::scale(const uint32_t* src, int width, int height, uint32_t* dst, int dstWidth, int dstHeight,
                      int dstPitch, const Letterbox& box) {
    uint8_t* bytes = reinterpret_cast<uint8_t*>(dst);
    // Bars: rows above and below, then the strips either side.
    for (int y = 0; y < dstHeight; ++y) {
        uint32_t* row = Row(bytes, dstPitch, y);
        if (y < box.y || y >= box.y + box.height) {
            std::memset(row, 0, size_t(dstWidth) * sizeof(uint32_t));
        } else {
            std::memset(row, 0, size_t(box.x) * sizeof(uint32_t));
            const int right = box.x + box.width;
            std::memset(row + right, 0, size_t(dstWidth - right) * sizeof(uint32_t));
        }
    }
    if (box.width <= 0 || box.height <= 0) return;
    if (box.wholeNumber)
        scaleWhole(src, width, height, bytes, dstPitch, box);
    else
        scaleSmooth(src, width, height, bytes, dstPitch, box);
}

void CpuScaler::scaleWhole(const uint32_t* src, int width, int height, uint8_t* dst, int dstPitch,
                           const Letterbox& box) {
    const int k = box.width / width;
    const size_t rowBytes = size_t(box.width) * sizeof(uint32_t);
    for (int sy = 0; sy < height; ++sy) {
        const uint32_t* in = src + size_t(sy) * size_t(width);
        uint32_t* first = Row(dst, dstPitch, box.y + sy * k) + box.x;
        if (k == 1) {
            std::memcpy(first, in, rowBytes);
            continue;
        }
        uint32_t* out = first;
        for (int x = 0; x < width; ++x) {
            const uint32_t p = in[x];
            for (int r = 0; r < k; ++r) *out++ = p;
        }
        // The other rows of this source row are copies of the first.
        for (int r = 1; r < k; ++r) std::memcpy(Row(dst, dstPitch, box.y + sy * k + r) + box.x, first, rowBytes);
    }
}

void CpuScaler::scaleSmooth(const uint32_t* src, int width, int height, uint8_t* dst, int dstPitch,
                            const Letterbox& box) {
    prepare(width, height, box);
    uint32_t* blended = blendedRow_.data();
    int lastRow = -1, lastWeight = -1;
    for (int y = 0; y < box.height; ++y) {
        const int sy = row_[size_t(y)];
        const int wy = rowWeight_[size_t(y)];
        // The two source rows mixed once per destination row, then sampled
        // along it.
        if (sy != lastRow || wy != lastWeight) {
            const uint32_t* a = src + size_t(sy) * size_t(width);
            const uint32_t* b = wy ? a + width : a;
            for (int x = 0; x < width; ++x) blended[x] = Mix(a[x], b[x], uint32_t(wy));
            lastRow = sy;
            lastWeight = wy;
        }
        uint32_t* out = Row(dst, dstPitch, box.y + y) + box.x;
        const int* column = column_.data();
        const int* weight = columnWeight_.data();
        // Four pixels a step: a + (b - a) * w / 128 in 16-bit lanes.
        const __m128i zero = _mm_setzero_si128();
        int x = 0;
        for (; x + 4 <= box.width; x += 4) {
            const int* c = column + x;
            const int* w = weight + x;
            const __m128i a = _mm_set_epi32(int(blended[c[3]]), int(blended[c[2]]), int(blended[c[1]]),
                                            int(blended[c[0]]));
            const __m128i b = _mm_set_epi32(int(blended[c[3] + 1]), int(blended[c[2] + 1]), int(blended[c[1] + 1]),
                                            int(blended[c[0] + 1]));
            const __m128i wLow = _mm_set_epi16(short(w[1]), short(w[1]), short(w[1]), short(w[1]), short(w[0]),
                                               short(w[0]), short(w[0]), short(w[0]));
            const __m128i wHigh = _mm_set_epi16(short(w[3]), short(w[3]), short(w[3]), short(w[3]), short(w[2]),
                                                short(w[2]), short(w[2]), short(w[2]));
            const __m128i aLow = _mm_unpacklo_epi8(a, zero), aHigh = _mm_unpackhi_epi8(a, zero);
            const __m128i bLow = _mm_unpacklo_epi8(b, zero), bHigh = _mm_unpackhi_epi8(b, zero);
            const __m128i low = _mm_add_epi16(
                aLow, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(bLow, aLow), wLow), kWeightBits));
            const __m128i high = _mm_add_epi16(
                aHigh, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(bHigh, aHigh), wHigh), kWeightBits));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(low, high));
        }
        for (; x < box.width; ++x) {
            const int sx = column[x];
            const int wx = weight[x];
            out[x] = wx ? Mix(blended[sx], blended[sx + 1], uint32_t(wx)) : blended[sx];
        }
    }
}
