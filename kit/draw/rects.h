// Rectangles in one colour, filled or outlined (rects.cpp). Included by
// raster.h.
#pragma once

#include <cstdint>

#include "kit/draw/raster.h"

// Corners (x1, y1) inclusive to (x2, y2) exclusive, in either order. The
// outline is the one-pixel border inside that area.
void RasterRect(Framebuffer& fb, BlendState blend, int x1, int y1, int x2, int y2, uint32_t colour, bool fill);
