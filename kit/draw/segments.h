// Segments in one colour, one pixel or thick (segments.cpp). Included by
// raster.h.
#pragma once

#include <cstdint>

#include "kit/draw/raster.h"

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
