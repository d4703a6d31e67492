// Screenshots written whole or not at all: the BMP and the same picture as
// PNG beside it (".png" in place of ".bmp"), each through a temporary file
// renamed when complete, the PNG first, so a BMP in place always has its
// PNG. The PNG is compressed on a thread of its own so a screenshot never
// costs the game a frame; it uses only memory taken at kit start.
#pragma once

#include <cstddef>

#include "kit/draw/raster.h"

// At kit start and end: the PNG thread starts, and at the end finishes its
// picture before it stops.
void ScreenshotWriterStart();
void ScreenshotWriterStop();

// Writes the region (clipped to the framebuffer) as a BMP under a temporary
// name and hands it with the same pixels to the PNG thread, which puts the
// PNG and then the BMP in place. False, with errno, when the BMP could not
// be written: nothing is then left under its name, and no PNG is made.
// Neither picture ever replaces a file: a name taken meanwhile is a late
// failure, like a PNG that could not be written (TakePngFailure).
bool SaveScreenshotFiles(const Framebuffer& fb, int x1, int y1, int x2, int y2, const char* path);
// Waits until the last picture handed over is written (or has failed).
void WaitForScreenshots();
// A picture that could not be put in place since the last call: true, with
// the error number and its file name.
bool TakePngFailure(int& error, char* path, size_t pathSize);

// Writes width x height pixels (0x00RRGGBB rows, top row first) as a PNG to
// an open file, with only the memory set aside for it. False with errno.
bool WritePng(int fd, const uint32_t* pixels, int width, int height);
