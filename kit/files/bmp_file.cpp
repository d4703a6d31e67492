// The framebuffer, or part of it, written as a 24-bit BMP file.
#include "kit/files/bmp_file.h"

#include <cstdint>
#include <cstdio>

// Clips the region to the framebuffer, with x2 and y2 exclusive; if nothing remains it returns
// false before path is created or emptied.
bool SaveBmp(const Framebuffer& fb, int x1, int y1, int x2, int y2, const char* path) {
    if (x1 < 0) x1 = 0;
    if (y1 < 0) y1 = 0;
    if (x2 > Framebuffer::kWidth) x2 = Framebuffer::kWidth;
    if (y2 > Framebuffer::kHeight) y2 = Framebuffer::kHeight;
    if (x2 <= x1 || y2 <= y1) return false;
    const int w = x2 - x1, h = y2 - y1;
    // BMP rows are padded to a multiple of four bytes: w = 5 gives (15 + 3) & ~3 = 16.
    const int rowBytes = (w * 3 + 3) & ~3;
    const uint32_t dataSize = uint32_t(rowBytes) * h;
    unsigned char header[54] = {'B', 'M'};
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) header[at + i] = (v >> (8 * i)) & 0xFF;
    };
    put32(2, 54 + dataSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    header[26] = 1;
    header[28] = 24;
    put32(34, dataSize);
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    bool ok = fwrite(header, 1, 54, f) == 54;
    unsigned char row[Framebuffer::kWidth * 3 + 4] = {};
    // A positive height in the header means the bottom row is stored first.
    for (int y = y2 - 1; ok && y >= y1; --y) {
        for (int x = 0; x < w; ++x) {
            uint32_t p = fb.pixels[y * Framebuffer::kWidth + x1 + x];
            row[3 * x] = p & 0xFF;
            row[3 * x + 1] = (p >> 8) & 0xFF;
            row[3 * x + 2] = (p >> 16) & 0xFF;
        }
        ok = fwrite(row, 1, rowBytes, f) == size_t(rowBytes);
    }
    // fclose writes out what is still buffered, so its failure counts too; it comes first so that
    // it runs even when ok is false.
    ok = (fclose(f) == 0) && ok;
    return ok;
}
