// The kit's own CPU rasteriser: a 32-bit framebuffer and the drawing the
// game needs, bit-identical from run to run so screenshots can be compared.
#pragma once

#include <cstdint>
#include <vector>

// Pixels are 0xAARRGGBB; the framebuffer ignores alpha.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

struct Framebuffer {
    static constexpr int kWidth = 700;
    static constexpr int kHeight = 550;
    uint32_t pixels[kWidth * kHeight];
};

// mode: BLEND_NONE, BLEND_ALPHA or BLEND_ADD; param already clamped 0..255.
struct BlendState {
    int mode = 0;
    int param = 255;
};

void RasterClear(Framebuffer& fb);
// Top-left at (x, y). transparent: honour the image's alpha.
void RasterImage(Framebuffer& fb, const Image& img, BlendState blend, int x, int y, bool transparent);
// Image point (cx, cy) lands on (x, y); scaled by sx, sy about it, then
// turned clockwise by angle radians; flip mirrors the image horizontally.
void RasterImageTransformed(Framebuffer& fb, const Image& img, BlendState blend, double x, double y, double cx,
                            double cy, double sx, double sy, double angle, bool transparent, bool flip);
// colour is 0x00RRGGBB.
void RasterSegment(Framebuffer& fb, BlendState blend, int x1, int y1, int x2, int y2, uint32_t colour,
                   int thickness);
// Corners (x1, y1) inclusive to (x2, y2) exclusive.
void RasterRect(Framebuffer& fb, BlendState blend, int x1, int y1, int x2, int y2, uint32_t colour, bool fill);

bool LoadPngImage(const char* path, Image& out);
// The region (x1, y1)-(x2, y2) of the framebuffer as a 24-bit BMP.
bool SaveBmp(const Framebuffer& fb, int x1, int y1, int x2, int y2, const char* path);
