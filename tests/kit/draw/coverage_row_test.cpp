// Text coverage rows: the eight-pixel (AVX2) and four-pixel (SSE2) loops,
// their part steps and short rows, give the bytes of each blend written out
// per pixel, and touch nothing outside the row.
#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "kit/kit.h"
#include "kit/draw/raster.h"

#include <gtest/gtest.h>

namespace {

// round(x / 255), halves up.
uint32_t RoundDiv255(uint32_t x) { return (2 * x + 255) / 510; }

// One pixel of a coverage row from the blend's definition: no coverage
// keeps every byte; otherwise the top byte ends up clear.
uint32_t ReferencePixel(int mode, int param, uint32_t cov, uint32_t colour, uint32_t d) {
    if (cov == 0) return d;
    const uint32_t p = uint32_t(std::clamp(param, 0, 255));
    const uint32_t a = mode == BLEND_ADD || mode == BLEND_ALPHA ? RoundDiv255(cov * p) : cov;
    uint32_t out = 0;
    for (int shift : {0, 8, 16}) {
        const uint32_t s = (colour >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
        const uint32_t c = mode == BLEND_ADD ? std::min<uint32_t>(255, dc + RoundDiv255(s * a))
                                             : RoundDiv255(s * a + dc * (255 - a));
        out |= c << shift;
    }
    return out;
}

TEST(CoverageRow, EveryLoopGivesTheBytesOfTheBlend) {
    std::mt19937 rng(20240611);
    constexpr int kMaxLen = 40, kGuard = 9, kRowsPerLength = 6;
    const int modes[] = {BLEND_NONE, BLEND_ALPHA, BLEND_ADD};
    // Out-of-range strengths clamp.
    const int strengths[] = {0, 1, 128, 254, 255, -7, 300};
    // The eight-pixel loop only where the processor has it.
    std::vector<bool> paths{false};
    if (RasterAllowAvx2(true)) paths.push_back(true);
    for (bool wide : paths) {
        RasterAllowAvx2(wide);
        const char* path = wide ? "avx2" : "sse2";
        for (int stride : {1, 2})
            for (int mode : modes)
                for (int strength : strengths)
                    for (int len = 0; len <= kMaxLen; ++len)
                        for (int r = 0; r < kRowsPerLength; ++r) {
                            // Mostly empty rows too, so whole steps without coverage come up.
                            const uint32_t zeroOdds = r % 2 ? 90 : 30;
                            // Exactly the row's bytes, so a sanitizer sees any read past them;
                            // the bytes between strided samples are never zero.
                            std::vector<uint8_t> cov(size_t(len) * size_t(stride), 0x5A);
                            for (int i = 0; i < len; ++i) {
                                const uint32_t roll = rng() % 100;
                                cov[size_t(i * stride)] = roll < zeroOdds         ? 0
                                                          : roll < zeroOdds + 5 ? 255
                                                                                : uint8_t(rng());
                            }
                            const uint32_t colour = rng();  // top byte set: the row must ignore it
                            const int offset = int(rng() % 8);
                            std::vector<uint32_t> buf(size_t(kGuard + kMaxLen + kGuard));
                            for (uint32_t& px : buf) px = rng() | (rng() % 2 ? 0xFF000000u : 0u);
                            std::vector<uint32_t> want = buf;
                            uint32_t* dst = buf.data() + offset;
                            for (int i = 0; i < len; ++i)
                                want[size_t(offset + i)] =
                                    ReferencePixel(mode, strength, cov[size_t(i * stride)], colour & 0xFFFFFF,
                                                   want[size_t(offset + i)]);
                            RasterCoverageRow(dst, cov.data(), stride, len, colour, {mode, strength});
                            for (size_t i = 0; i < buf.size(); ++i)
                                ASSERT_EQ(buf[i], want[i])
                                    << path << " stride " << stride << " mode " << mode << " strength " << strength
                                    << " length " << len << " pixel " << int(i) - offset << " coverage "
                                    << (int(i) >= offset && int(i) < offset + len
                                            ? int(cov[size_t((int(i) - offset) * stride)])
                                            : -1);
                        }
    }
    RasterAllowAvx2(true);
}

}  // namespace
