// Images turned, scaled or mirrored, sampled bilinearly
// (turned_image.cpp). Included by raster.h.
#pragma once

#include <cstdint>

#include "kit/draw/raster.h"

// Image point (cx, cy) lands on (x, y); scaled by sx, sy about it, then
// turned clockwise by angle radians; flip mirrors the image horizontally
// about the pivot. Sampled bilinearly; unturned, unscaled images are copied
// pixel for pixel at the nearest whole position.
void RasterImageTransformed(Framebuffer& fb, const Image& img, BlendState blend, double x, double y, double cx,
                            double cy, double sx, double sy, double angle, bool transparent, bool flip);
