// Copies the finished picture into a window surface of the same size.
#pragma once

#include <cstdint>

// Rows of width pixels from src (packed) to dst, pitch bytes apart.
void CopyPictureRows(void* dst, int pitch, const uint32_t* src, int width, int height);
