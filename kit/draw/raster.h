// The kit's own CPU rasteriser: a 32-bit framebuffer and the drawing the
// game needs, bit-identical from run to run so screenshots can be compared.
#pragma once

#include <cstdint>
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
// Top-left at (x, y). transparent: honour the image's alpha.
void RasterImage(Framebuffer& fb, const Image& img, BlendState blend, int x, int y, bool transparent);
// Image point (cx, cy) lands on (x, y); scaled by sx, sy about it, then
// turned clockwise by angle radians; flip mirrors the image horizontally
// about the pivot. Sampled bilinearly; unturned, unscaled images are copied
// pixel for pixel at the nearest whole position.
void RasterImageTransformed(Framebuffer& fb, const Image& img, BlendState blend, double x, double y, double cx,
                            double cy, double sx, double sy, double angle, bool transparent, bool flip);
// colour is 0x00RRGGBB. Thickness 1 is a one-pixel line without its end
// point; thicker segments are the rectangle thickness wide around the line
// from end to end, covering the pixels whose centres lie inside.
void RasterSegment(Framebuffer& fb, BlendState blend, int x1, int y1, int x2, int y2, uint32_t colour,
                   int thickness);
// Rows [top, bottom) that cover every row the segment can draw on (a row
// to spare each side of a thick one, for rounding).
inline void SegmentRows(int y1, int y2, int thickness, int64_t& top, int64_t& bottom) {
    // A thick segment's corners lie within half its thickness of the end
    // points' rows (pixel centres); its rows are those whose centres its
    // quad reaches.
    const int64_t t = thickness;
    const int64_t above = t <= 1 ? 0 : t / 2 + 1, below = t <= 1 ? 1 : (t + 1) / 2 + 1;
    top = int64_t(y1 < y2 ? y1 : y2) - above;
    bottom = int64_t(y1 < y2 ? y2 : y1) + below;
}

// Corners (x1, y1) inclusive to (x2, y2) exclusive, in either order. The
// outline is the one-pixel border inside that area.
void RasterRect(Framebuffer& fb, BlendState blend, int x1, int y1, int x2, int y2, uint32_t colour, bool fill);

// A run of 8-bit coverage values (text) blended in colour onto one
// framebuffer row; coverage scales the blend's alpha.
void RasterCoverageRow(uint32_t* dst, const uint8_t* coverage, int stride, int count, uint32_t colour,
                       BlendState blend);

// Fills the image's alpha runs and, for images small enough to be worth
// it, its premultiplied pixels (LoadPngImage does it). Screen-sized
// pictures are only ever blitted, so they keep no premultiplied copy.
void PrepareImage(Image& img);
bool LoadPngImage(const char* path, Image& out);
// The region (x1, y1)-(x2, y2) of the framebuffer as a 24-bit BMP.
bool SaveBmp(const Framebuffer& fb, int x1, int y1, int x2, int y2, const char* path);
