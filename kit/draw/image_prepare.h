// An image made ready for drawing once, when it is loaded
// (image_prepare.cpp). Included by raster.h.
#pragma once

#include <cstdint>

#include "kit/draw/raster.h"

// Fills the image's alpha runs and, for images small enough to be worth
// it, its premultiplied pixels (LoadPngImage does it). Screen-sized
// pictures are only ever blitted, so they keep no premultiplied copy.
void PrepareImage(Image& img);
