// The framebuffer as a whole: clearing it, and the switch that lets the
// drawings take their AVX2 paths (HasAvx2 in blend.h reads it; each kind of
// drawing has a file of its own, listed in raster.h).
#include "kit/draw/raster.h"

#include "kit/draw/bands.h"
#include "kit/draw/blend.h"

#include <cstdint>
#include <cstring>

namespace raster {

// A switch for the process (tests and benchmarks compare the two paths),
// not kit state: KitEnd leaves it as it is.
bool g_wideAllowed = true;

}  // namespace raster

using namespace raster;

bool RasterAllowAvx2(bool allowed) {
    g_wideAllowed = allowed;
    return HasAvx2();
}

void FramebufferFree::operator()(Framebuffer* fb) const { std::free(fb); }

FramebufferMemory NewClearFramebuffer() {
    void* memory = std::calloc(1, sizeof(Framebuffer));
    return FramebufferMemory(memory ? new (memory) Framebuffer : nullptr);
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
