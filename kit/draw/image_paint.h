// What the image drawings share: how a drawing's blend state and
// transparency blend an image's pixels (ImagePaint), the check that an
// image has its pixels, the layout of the alpha runs that PrepareImage
// makes and a blit walks, and the blit itself, which turned_image.cpp uses
// for images neither turned nor scaled. For the drawing files of kit/draw
// alone; callers include raster.h.
#pragma once

#include "kit/draw/blend.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace raster {

// Alpha runs: kinds, and the shortest run worth its own loop (shorter ones
// join the mixed runs around them, which blend any alpha exactly).
constexpr uint32_t kRunClear = 0, kRunOpaque = 1, kRunMixed = 2;
constexpr int kRunKindBits = 2;
constexpr int kMinRun = 8;
constexpr int kMixedStep = 8;  // pixels per step of the widest blend loop

// ---- images: straight alpha per pixel ----

struct ImagePaint {
    int mode;
    uint32_t p;
    bool useAlpha;  // the image's alpha takes part (transparent drawing)
};

inline bool MakeImagePaint(BlendState blend, bool transparent, ImagePaint& out) {
    const uint32_t p = uint32_t(std::clamp(blend.param, 0, 255));
    out = ImagePaint{kBlendNone, 255, transparent};
    if (blend.mode == kBlendAlpha || blend.mode == kBlendAdd) {
        if (p == 0) return false;
        out.mode = blend.mode;
        out.p = p;
    }
    return true;
}

inline bool ImageUsable(const Image& img) {
    return img.width > 0 && img.height > 0 && img.pixels.size() >= size_t(img.width) * size_t(img.height);
}

// Copies the image with its top-left at (x, y); flip mirrors it
// (image_blit.cpp).
void Blit(Framebuffer& fb, const Image& img, const ImagePaint& ip, int64_t x, int64_t y, bool flip);

}  // namespace raster
