// A quick decoder for the common PNG: 8-bit RGBA, not interlaced, with no
// palette chunks. It inflates with zlib, several times faster than the
// general decoder, and gives the same pixels; anything else it leaves to
// the general decoder.
#pragma once

#include <cstdint>
#include <vector>

// True with the pixels as 0xAARRGGBB rows when the file is such a PNG and
// decodes cleanly; false leaves the file to the general decoder.
bool DecodeSimplePng(const char* path, int& width, int& height, std::vector<uint32_t>& pixels);
