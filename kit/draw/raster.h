// The kit's own CPU rasteriser: a 32-bit framebuffer and the drawing the
// game needs, bit-identical from run to run so screenshots can be compared.
// Everything clips against the 700 x 550 framebuffer before it loops, so no
// coordinate (however far off screen) costs time, and every inner loop
// works in integers so the pixels are the same on every run. Where a row
// runs four pixels at a time in SSE2, its scalar tail computes exactly the
// same; where the processor has AVX2, image rows, turned images and text
// rows take eight pixels a step to the same bytes.
//
// This header holds the shared types and the operations on the whole
// framebuffer (raster.cpp), and includes the header of each kind of
// drawing, so callers include this one alone:
//   image_blit.h     images upright at their own size
//   turned_image.h   images turned, scaled or mirrored
//   segments.h       lines, one pixel or thick
//   rects.h          rectangles, filled or outlined
//   coverage_row.h   text: a row of glyph coverage
//   image_prepare.h  an image's alpha runs and premultiplied copy, made once
// Their sources share blend.h (the pixel arithmetic, its SSE2 and AVX2
// forms and the one AVX2 check), paint.h (one colour) and image_paint.h
// (images). Reading PNG and writing BMP files: kit/files/png_file.h and
// kit/files/bmp_file.h.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kit/kit.h"

// Pixels are 0xAARRGGBB; the framebuffer ignores alpha.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    // The pixels with their colour multiplied by their alpha, for turned
    // and scaled drawing, with a clear texel all round: (width + 2) x
    // (height + 2) (made by PrepareImage; without it, that drawing works
    // them out per pixel, to the same result).
    std::vector<uint32_t> premultiplied;
    // Each row as runs of one kind of alpha (made by PrepareImage), so a
    // blit skips transparent stretches and copies or adds opaque ones
    // without blending: row y's runs are alphaRuns[rowRuns[y]] up to
    // alphaRuns[rowRuns[y + 1]], each its end column << 2 | its kind.
    std::vector<uint32_t> alphaRuns;
    std::vector<uint32_t> rowRuns;
    // For mostly clear images (made by PrepareImage): each row's stretches
    // of non-clear runs, their pixels packed one after another, so a blit
    // reads those alone instead of most of the image's cache lines; row
    // y's first stretch starts at packed[packedRows[y]]. Seven clear pixels
    // end it, for a last blend step of eight.
    std::vector<uint32_t> packed;
    std::vector<uint32_t> packedRows;
};

struct Framebuffer {
    static constexpr int kWidth = kScreenWidth;
    static constexpr int kHeight = kScreenHeight;
    uint32_t pixels[kWidth * kHeight];
};

// A cleared framebuffer whose memory is taken only as it is written: it
// comes from calloc, whose fresh pages are zero without being touched. The
// window draws into the window's own memory, so its kit framebuffer may
// never be written at all. Null when memory ran out.
struct FramebufferFree {
    void operator()(Framebuffer* fb) const;
};
using FramebufferMemory = std::unique_ptr<Framebuffer, FramebufferFree>;
FramebufferMemory NewClearFramebuffer();

// mode: BLEND_NONE, BLEND_ALPHA or BLEND_ADD; param already clamped 0..255.
struct BlendState {
    int mode = 0;
    int param = 255;
};

// Blending works on 8-bit channels with a = alpha * param / 255 (rounded):
//   none  dst = src            (an image drawn transparent blends by its alpha)
//   alpha dst = (src * a + dst * (255 - a)) / 255, rounded
//   add   dst = min(255, dst + src * a / 255, rounded)
// Primitives and text use alpha = 255 (text: its coverage).

void RasterClear(Framebuffer& fb);
// Lets the wide paths use AVX2 where the processor has it (the default);
// tests turn it off to check the SSE2 paths give the same bytes. True when
// AVX2 is now in use.
bool RasterAllowAvx2(bool allowed);

// The drawing, one header per kind (each includes this one for the types
// above, which stand before these lines for that reason).
#include "kit/draw/coverage_row.h"
#include "kit/draw/image_blit.h"
#include "kit/draw/image_prepare.h"
#include "kit/draw/rects.h"
#include "kit/draw/segments.h"
#include "kit/draw/turned_image.h"
