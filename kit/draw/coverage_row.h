// Text: a row of glyph coverage blended onto the framebuffer
// (coverage_row.cpp). Included by raster.h.
#pragma once

#include <cstdint>

#include "kit/draw/raster.h"

// A run of 8-bit coverage values (text) blended in colour onto one
// framebuffer row; coverage scales the blend's alpha.
void RasterCoverageRow(uint32_t* dst, const uint8_t* coverage, int stride, int count, uint32_t colour,
                       BlendState blend);
