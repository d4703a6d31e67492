#include "kit/backends/window/cpu_scaler.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace {

// Seven bits of weight keep every product inside a 16-bit lane.
constexpr int kWeightBits = 7;
constexpr int kWeightOne = 1 << kWeightBits;
constexpr uint32_t kRedBlue = 0x00FF00FF;
constexpr uint32_t kGreen = 0x0000FF00;
// Boxes of at least this many pixels are split into bands over two threads;
// below it the hand-over costs about what the second thread saves.
constexpr long kBandedPixels = 400000;
constexpr int kAutoBands = 4;
constexpr int kAutoHelpers = 1;

// (a * (128 - w) + b * w) / 128 rounded down, per channel, on XRGB pixels;
// w in 0..128. The same as a + floor((b - a) * w / 128), which the SIMD
// steps compute in 16-bit lanes.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t w) {
    const uint32_t rb = ((a & kRedBlue) * (kWeightOne - w) + (b & kRedBlue) * w) >> kWeightBits;
    const uint32_t g = ((a & kGreen) * (kWeightOne - w) + (b & kGreen) * w) >> kWeightBits;
    return (rb & kRedBlue) | (g & kGreen);
}

uint32_t* Row(uint8_t* dst, int pitch, int y) { return reinterpret_cast<uint32_t*>(dst + size_t(y) * size_t(pitch)); }

// Source coordinate of each destination pixel's centre, as a first pixel
// and a weight of the next; clipped to the first and last pixel at the edges.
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

// a + ((b - a) * w >> 7) in 16-bit lanes.
inline __m128i Lerp16(__m128i a, __m128i b, __m128i w) {
    return _mm_add_epi16(a, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(b, a), w), kWeightBits));
}

__attribute__((target("avx2"))) inline __m256i Lerp16Avx2(__m256i a, __m256i b, __m256i w) {
    return _mm256_add_epi16(a, _mm256_srai_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(b, a), w), kWeightBits));
}

// One source row mixed along x into out (count pixels): out[x] mixes
// in[first[x]] and in[next[x]] by its weight; four pixels a step.
int MixAlongSse2(const uint32_t* in, const int* first, const int* next, const AlongSteps& steps, uint32_t* out,
                 int count) {
    const __m128i zero = _mm_setzero_si128();
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        const int* c = first + x;
        const int* n = next + x;
        const __m128i a = _mm_set_epi32(int(in[c[3]]), int(in[c[2]]), int(in[c[1]]), int(in[c[0]]));
        const __m128i b = _mm_set_epi32(int(in[n[3]]), int(in[n[2]]), int(in[n[1]]), int(in[n[0]]));
        const __m128i* w = reinterpret_cast<const __m128i*>(&steps.weights[size_t(x) * 4]);
        const __m128i low = Lerp16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_loadu_si128(w));
        const __m128i high = Lerp16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_loadu_si128(w + 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(low, high));
    }
    return x;
}

// Eight pixels a step. Where a step's sixteen neighbours lie within eight
// source pixels (any enlargement of 8/7 or more), one load and two lane
// permutes fetch them; elsewhere they are fetched one by one (the processor's
// gather is far slower on many machines). Each half is widened to 16-bit
// lanes in pixel order, with the weights already spread per lane.
__attribute__((target("avx2"))) int MixAlongAvx2(const uint32_t* in, const int* first, const int* next,
                                                 const AlongSteps& steps, uint32_t* out, int count) {
    int x = 0;
    for (int step = 0; x + 8 <= count; x += 8, ++step) {
        __m256i a, b;
        const int from = steps.from[size_t(step)];
        if (from >= 0) {
            const __m256i window = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + from));
            a = _mm256_permutevar8x32_epi32(window, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&steps.lanes[size_t(x)])));
            b = _mm256_permutevar8x32_epi32(window, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&steps.nextLanes[size_t(x)])));
        } else {
            const int* c = first + x;
            const int* n = next + x;
            a = _mm256_setr_epi32(int(in[c[0]]), int(in[c[1]]), int(in[c[2]]), int(in[c[3]]), int(in[c[4]]),
                                  int(in[c[5]]), int(in[c[6]]), int(in[c[7]]));
            b = _mm256_setr_epi32(int(in[n[0]]), int(in[n[1]]), int(in[n[2]]), int(in[n[3]]), int(in[n[4]]),
                                  int(in[n[5]]), int(in[n[6]]), int(in[n[7]]));
        }
        const __m256i* w = reinterpret_cast<const __m256i*>(&steps.weights[size_t(x) * 4]);
        const __m256i low = Lerp16Avx2(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(a)),
                                       _mm256_cvtepu8_epi16(_mm256_castsi256_si128(b)), _mm256_loadu_si256(w));
        const __m256i high = Lerp16Avx2(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(a, 1)),
                                        _mm256_cvtepu8_epi16(_mm256_extracti128_si256(b, 1)), _mm256_loadu_si256(w + 1));
        // packus works per 128-bit half: put the pixels back in order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                            _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0xD8));
    }
    return x;
}

// Two rows mixed by one weight into out. Plain stores, not streamed: the
// display reads the window's rows next, from the cache where they fit.
int MixRowsSse2(const uint32_t* a, const uint32_t* b, int w, uint32_t* out, int count) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i weight = _mm_set1_epi16(short(w));
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
        const __m128i low = Lerp16(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero), weight);
        const __m128i high = Lerp16(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vb, zero), weight);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(low, high));
    }
    return x;
}

__attribute__((target("avx2"))) int MixRowsAvx2(const uint32_t* a, const uint32_t* b, int w, uint32_t* out,
                                                int count) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i weight = _mm256_set1_epi16(short(w));
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + x));
        const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + x));
        // Unpacking and packing both work per 128-bit half: the order holds.
        const __m256i low = Lerp16Avx2(_mm256_unpacklo_epi8(va, zero), _mm256_unpacklo_epi8(vb, zero), weight);
        const __m256i high = Lerp16Avx2(_mm256_unpackhi_epi8(va, zero), _mm256_unpackhi_epi8(vb, zero), weight);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_packus_epi16(low, high));
    }
    return x;
}

// Each source pixel k times along the row.
void Replicate(const uint32_t* in, int width, int k, uint32_t* out) {
    if (k == 2) {
        int x = 0;
        for (; x + 4 <= width; x += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x), _mm_unpacklo_epi32(v, v));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x + 4), _mm_unpackhi_epi32(v, v));
        }
        for (; x < width; ++x) out[2 * x] = out[2 * x + 1] = in[x];
        return;
    }
    for (int x = 0; x < width; ++x) {
        const uint32_t p = in[x];
        for (int r = 0; r < k; ++r) *out++ = p;
    }
}

// The eight-pixel steps' fetches and weights, worked out once per size.
void PrepareSteps(const std::vector<int>& first, const std::vector<int>& next, const std::vector<int>& weight, int width,
                  AlongSteps& steps) {
    const size_t count = first.size();
    steps.from.assign(count / 8, -1);
    steps.lanes.assign(count, 0);
    steps.nextLanes.assign(count, 0);
    steps.weights.resize(count * 4);
    for (size_t i = 0; i < count; ++i)
        for (size_t c = 0; c < 4; ++c) steps.weights[i * 4 + c] = int16_t(weight[i]);
    if (width < 8) return;
    for (size_t step = 0; step < count / 8; ++step) {
        const size_t x = step * 8;
        // The window of eight source pixels: from the step's first, kept
        // inside the row.
        const int from = std::min(first[x], width - 8);
        bool fits = true;
        for (size_t i = x; i < x + 8; ++i) {
            steps.lanes[i] = first[i] - from;
            steps.nextLanes[i] = next[i] - from;
            fits = fits && steps.lanes[i] >= 0 && steps.nextLanes[i] < 8;
        }
        if (fits) steps.from[step] = from;
    }
}

void WorkBand(void* scaler, int band, int thread) { static_cast<CpuScaler*>(scaler)->scaleBand(band, thread); }

}  // namespace

void CpuScaler::choosePaths(bool allowWide, int bands, int helpers) {
    allowWide_ = allowWide;
    chosenBands_ = bands;
    chosenHelpers_ = helpers;
}

void CpuScaler::prepare(int width, int height, const Letterbox& box, int threads) {
    if (rows_.size() < size_t(threads)) rows_.resize(size_t(threads));
    for (Rows& r : rows_) {
        for (std::vector<uint32_t>& m : r.mixed)
            if (m.size() < size_t(box.width)) m.resize(size_t(box.width));
    }
    if (prepared_ && width == preparedWidth_ && height == preparedHeight_ && box.width == preparedBox_.width &&
        box.height == preparedBox_.height)
        return;
    SampleTable(width, box.width, column_, columnWeight_);
    SampleTable(height, box.height, row_, rowWeight_);
    // The right neighbour of each column, never past the row's end (its
    // weight is 0 there).
    nextColumn_.resize(column_.size());
    for (size_t i = 0; i < column_.size(); ++i) nextColumn_[i] = std::min(column_[i] + 1, width - 1);
    PrepareSteps(column_, nextColumn_, columnWeight_, width, steps_);
    preparedWidth_ = width;
    preparedHeight_ = height;
    preparedBox_ = box;
    prepared_ = true;
}

void CpuScaler::scale(const uint32_t* src, int width, int height, uint32_t* dst, int dstWidth, int dstHeight,
                      int dstPitch, const Letterbox& box) {
    src_ = src;
    dst_ = reinterpret_cast<uint8_t*>(dst);
    width_ = width, height_ = height;
    dstWidth_ = dstWidth, dstHeight_ = dstHeight, dstPitch_ = dstPitch;
    box_ = box;
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    wide_ = hasAvx2 && allowWide_;
    int bands = chosenBands_, helpers = chosenHelpers_;
    if (bands <= 0) {
        const bool large = long(box.width) * box.height >= kBandedPixels && std::thread::hardware_concurrency() > 1;
        bands = large ? kAutoBands : 1;
        helpers = large ? kAutoHelpers : 0;
    }
    bandCount_ = std::max(1, std::min(bands, dstHeight));
    if (box.width > 0 && box.height > 0) prepare(width, height, box, std::max(helpers + 1, bands_.threads()));
    bands_.run(bandCount_, helpers, WorkBand, this);
}

void CpuScaler::scaleBand(int band, int thread) {
    const int top = int(int64_t(dstHeight_) * band / bandCount_);
    const int bottom = int(int64_t(dstHeight_) * (band + 1) / bandCount_);
    const Letterbox& box = box_;
    const int right = box.x + box.width;
    const bool picture = box.width > 0 && box.height > 0;
    const int k = box.wholeNumber && picture ? box.width / width_ : 0;
    const size_t boxBytes = size_t(std::max(0, box.width)) * sizeof(uint32_t);
    Rows* rows = picture ? &rows_[size_t(thread)] : nullptr;
    // The rows a thread holds may be of an earlier picture.
    if (rows) rows->source[0] = rows->source[1] = -1;
    for (int y = top; y < bottom; ++y) {
        uint32_t* row = Row(dst_, dstPitch_, y);
        const int py = y - box.y;
        if (!picture || py < 0 || py >= box.height) {
            if (bars_) std::memset(row, 0, size_t(dstWidth_) * sizeof(uint32_t));
            continue;
        }
        if (bars_) {
            std::memset(row, 0, size_t(box.x) * sizeof(uint32_t));
            std::memset(row + right, 0, size_t(dstWidth_ - right) * sizeof(uint32_t));
        }
        uint32_t* out = row + box.x;
        if (k > 0) {
            // Every window row of a source row is a copy of one widened
            // row, made once per source row in the thread's own row.
            const int sy = py / k;
            const uint32_t* in = src_ + size_t(sy) * size_t(width_);
            if (k > 1 && rows->source[0] != sy) {
                Replicate(in, width_, k, rows->mixed[0].data());
                rows->source[0] = sy;
            }
            std::memcpy(out, k > 1 ? rows->mixed[0].data() : in, boxBytes);
            continue;
        }
        const int sy = row_[size_t(py)];
        const int wy = rowWeight_[size_t(py)];
        const uint32_t* a = mixedRow(*rows, sy, wy ? sy + 1 : -1);
        if (wy == 0) {
            std::memcpy(out, a, boxBytes);
            continue;
        }
        const uint32_t* b = mixedRow(*rows, sy + 1, sy);
        int x = wide_ ? MixRowsAvx2(a, b, wy, out, box.width) : MixRowsSse2(a, b, wy, out, box.width);
        for (; x < box.width; ++x) out[x] = Mix(a[x], b[x], uint32_t(wy));
    }
}

// Source row r mixed along x, kept in one of the thread's two rows; the
// row `keep` (needed beside it) is not the one replaced.
const uint32_t* CpuScaler::mixedRow(Rows& rows, int r, int keep) {
    for (int i = 0; i < 2; ++i)
        if (rows.source[i] == r) return rows.mixed[i].data();
    const int slot = rows.source[0] == keep && keep >= 0 ? 1 : 0;
    uint32_t* out = rows.mixed[slot].data();
    const uint32_t* in = src_ + size_t(r) * size_t(width_);
    const int count = box_.width;
    const int* first = column_.data();
    const int* next = nextColumn_.data();
    const int* weight = columnWeight_.data();
    int x = wide_ ? MixAlongAvx2(in, first, next, steps_, out, count) : MixAlongSse2(in, first, next, steps_, out, count);
    for (; x < count; ++x) out[x] = Mix(in[first[x]], in[next[x]], uint32_t(weight[x]));
    rows.source[slot] = r;
    return out;
}
