// Images drawn upright at their own size (image_blit.cpp). Included by
// raster.h.
#pragma once

#include <cstdint>

#include "kit/draw/raster.h"

// Top-left at (x, y). transparent: honour the image's alpha.
void RasterImage(Framebuffer& fb, const Image& img, BlendState blend, int x, int y, bool transparent);
