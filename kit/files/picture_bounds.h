// Pictures come from outside the program: before any memory is taken for
// one, its header must ask for no more than this game can use.
#pragma once

// Pictures beyond this on a side are refused (a damaged or foreign file).
constexpr int kMaxImageSide = 4096;

// True when the PNG at path declares at most kMaxImageSide on a side and no
// chunk longer than the file holds (a decoder would take memory for it);
// otherwise false, after one line on standard error for a picture too large.
bool PictureWithinBounds(const char* path);
