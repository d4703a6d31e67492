// Copies the finished picture into a window surface of the same size.
#pragma once

#include <cstdint>

// Rows of width pixels from src (packed) to dst, pitch bytes apart. The
// stores bypass the caches: the surface is only read again by the display
// server, so reading its old bytes in first would be 1.5 MB of traffic a
// frame for nothing.
void CopyPictureRows(void* dst, int pitch, const uint32_t* src, int width, int height);
