// Screenshots as BMP files (bmp_file.cpp).
#pragma once

#include "kit/draw/raster.h"

// The region (x1, y1)-(x2, y2) of the framebuffer as a 24-bit BMP.
bool SaveBmp(const Framebuffer& fb, int x1, int y1, int x2, int y2, const char* path);
