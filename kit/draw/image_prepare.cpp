// An image made ready for drawing, once when it is loaded: its rows as
// alpha runs, the non-clear stretches of a mostly clear image packed
// together, and a small image's premultiplied copy with a clear ring.
#include "kit/draw/image_prepare.h"

#include "kit/draw/blend.h"
#include "kit/draw/image_paint.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace raster;

namespace {

// Images up to this many texels keep a premultiplied copy for turned and
// scaled drawing; bigger ones work it out per texel, to the same result.
constexpr size_t kPremultiplyMaxTexels = 128 * 128;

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
