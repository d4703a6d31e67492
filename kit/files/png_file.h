// PNG pictures read into images (png_file.cpp): the quick decoder for the
// common kind, stb_image for the rest.
#pragma once

#include "kit/draw/raster.h"

// The PNG at path as an image made ready for drawing (PrepareImage); false
// when it cannot be read or is larger than the game takes.
bool LoadPngImage(const char* path, Image& out);
