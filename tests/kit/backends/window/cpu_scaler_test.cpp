// The CPU scaler against a reference written pixel by pixel from the
// scaler's definition: every scale, every SIMD path and every split into
// bands and threads gives the same bytes, the bars are black (or left alone
// when asked), and nothing outside the window's rows is written.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kit/backends/window/cpu_scaler.h"
#include "kit/backends/window/letterbox.h"

namespace {

constexpr int kW = 700;
constexpr int kH = 550;
constexpr uint32_t kUntouched = 0xDEADBEEF;

// Every channel value and every sign of difference between neighbours.
std::vector<uint32_t> Noise(uint64_t seed) {
    std::vector<uint32_t> p(size_t(kW) * kH);
    for (uint32_t& v : p) {
        seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
        v = uint32_t(seed) & 0xFFFFFF;
    }
    return p;
}

// (a * (128 - w) + b * w) / 128, rounded down, one channel at a time.
uint32_t Blend(uint32_t a, uint32_t b, int w) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int ca = int(a >> shift) & 0xFF, cb = int(b >> shift) & 0xFF;
        out |= uint32_t((ca * (128 - w) + cb * w) / 128) << shift;
    }
    return out;
}

// The centre of destination pixel i of dest, in source pixels of source,
// as the pixel at or before it and the next one's weight in 128ths,
// clipped to the first and last pixel.
void Sample(int i, int source, int dest, int& first, int& weight) {
    const int64_t fixed = (int64_t(2 * i + 1) * source * 128) / (2 * int64_t(dest)) - 64;
    first = fixed < 0 ? 0 : int(fixed / 128);
    weight = fixed < 0 ? 0 : int(fixed % 128);
    if (first >= source - 1) first = source - 1, weight = 0;
}

// Rows mixed along x first, then the two rows around each window row.
std::vector<uint32_t> Reference(const std::vector<uint32_t>& src, int w, int h, int pitchPixels, const Letterbox& box) {
    std::vector<uint32_t> dst(size_t(pitchPixels) * h, kUntouched);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int px = x - box.x, py = y - box.y;
            uint32_t& out = dst[size_t(y) * pitchPixels + x];
            if (px < 0 || py < 0 || px >= box.width || py >= box.height) {
                out = 0;
            } else if (box.wholeNumber) {
                const int k = box.width / kW;
                out = src[size_t(py / k) * kW + size_t(px / k)];
            } else {
                int sx, wx, sy, wy;
                Sample(px, kW, box.width, sx, wx);
                Sample(py, kH, box.height, sy, wy);
                const int sx1 = sx + 1 < kW ? sx + 1 : sx, sy1 = sy + 1 < kH ? sy + 1 : sy;
                const uint32_t top = Blend(src[size_t(sy) * kW + sx], src[size_t(sy) * kW + sx1], wx);
                const uint32_t bottom = Blend(src[size_t(sy1) * kW + sx], src[size_t(sy1) * kW + sx1], wx);
                out = Blend(top, bottom, wy);
            }
        }
    return dst;
}

struct ScaleCase {
    const char* what;
    int w, h;
    bool wholeOnly;
};

constexpr ScaleCase kScales[] = {
    {"1x, the window the picture's size", 700, 550, true},
    {"1x with bars on every side", 737, 571, true},
    {"2x with bars", 1403, 1117, true},
    {"3x", 2100, 1650, true},
    {"4x with bars", 2811, 2207, true},
    {"2x asked smooth: still whole", 1400, 1100, false},
    {"whole-number off between 2x and 3x", 1500, 1200, false},
    {"whole-number on in the same window", 1500, 1200, true},
    {"fit 1920x1080", 1920, 1080, false},
    {"fit 1366x767, bars left and right", 1366, 767, false},
    {"fit 1001x999, bars above and below", 1001, 999, false},
    {"fit 2561x1441", 2561, 1441, false},
    {"fit 3840x2160", 3840, 2160, false},
    {"one pixel over the picture", 701, 551, false},
    {"shrunk, a window smaller than the picture", 333, 211, true},
    {"shrunk by one pixel", 699, 549, false},
    {"a sliver", 9, 1000, false},
    // One row, from the picture's middle: the rows mixed along x for the
    // first picture must not serve the second.
    {"a single row", 1000, 1, false},
};

struct PathCase {
    bool wide;
    int bands, helpers;
};

constexpr PathCase kPaths[] = {{false, 1, 0}, {true, 1, 0}, {false, 2, 1}, {true, 2, 1},
                               {true, 3, 1},  {false, 7, 2}, {true, 7, 2}, {true, 0, 0}};

}  // namespace

TEST(WindowScaler, EveryPathAndSplitGivesTheReferenceBytesAtEveryScale) {
    const bool avx2 = __builtin_cpu_supports("avx2");
    if (!avx2) std::printf("(no AVX2 here: its rows are the SSE2 path's)\n");
    const std::vector<uint32_t> first = Noise(1), second = Noise(2);
    for (const ScaleCase& c : kScales) {
        SCOPED_TRACE(c.what);
        const Letterbox box = FitPicture(c.w, c.h, kW, kH, c.wholeOnly);
        // Each row padded, and the padding must stay untouched.
        const int pitchPixels = c.w + 5;
        const std::vector<uint32_t> wantFirst = Reference(first, c.w, c.h, pitchPixels, box);
        const std::vector<uint32_t> wantSecond = Reference(second, c.w, c.h, pitchPixels, box);
        for (const PathCase& p : kPaths) {
            SCOPED_TRACE(testing::Message() << "wide " << p.wide << ", bands " << p.bands << ", helpers " << p.helpers);
            CpuScaler scaler;
            scaler.choosePaths(p.wide, p.bands, p.helpers);
            std::vector<uint32_t> dst(size_t(pitchPixels) * c.h, kUntouched);
            // Twice with different pictures: nothing of the first is kept.
            for (const auto* pair : {&first, &second}) {
                const std::vector<uint32_t>& want = pair == &first ? wantFirst : wantSecond;
                scaler.scale(pair->data(), kW, kH, dst.data(), c.w, c.h, pitchPixels * 4, box);
                long wrong = 0, firstWrong = -1;
                for (size_t i = 0; i < dst.size(); ++i)
                    if (dst[i] != want[i]) {
                        if (firstWrong < 0) firstWrong = long(i);
                        ++wrong;
                    }
                ASSERT_EQ(wrong, 0) << "first at x " << firstWrong % pitchPixels << " y " << firstWrong / pitchPixels
                                    << ": " << std::hex << dst[size_t(firstWrong)] << " want "
                                    << want[size_t(firstWrong)];
            }
            // Without the bars: the picture the same, the bars left as they were.
            std::vector<uint32_t> barless(dst.size(), kUntouched);
            scaler.writeBars(false);
            scaler.scale(second.data(), kW, kH, barless.data(), c.w, c.h, pitchPixels * 4, box);
            long wrong = 0;
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x) {
                    const size_t i = size_t(y) * pitchPixels + x;
                    const bool in = x >= box.x && y >= box.y && x < box.x + box.width && y < box.y + box.height;
                    wrong += barless[i] != (in ? wantSecond[i] : kUntouched);
                }
            ASSERT_EQ(wrong, 0);
        }
    }
}
