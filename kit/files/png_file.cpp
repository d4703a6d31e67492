// PNG pictures read into images: the quick decoder (png_fast.h) for the
// common kind, stb_image, compiled here, for the rest.
#include "kit/files/png_file.h"

#include "kit/files/picture_bounds.h"
#include "kit/files/png_fast.h"

#include <cstddef>
#include <cstdint>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

bool LoadPngImage(const char* path, Image& out) {
    // The header is checked before any pixel memory is taken.
    if (!PictureWithinBounds(path)) return false;
    if (DecodeSimplePng(path, out.width, out.height, out.pixels)) {
        PrepareImage(out);
        return true;
    }
    int w, h, n;
    unsigned char* data = stbi_load(path, &w, &h, &n, 4);
    if (!data) return false;
    out.width = w;
    out.height = h;
    out.pixels.resize(size_t(w) * h);
    for (size_t i = 0; i < out.pixels.size(); ++i) {
        const unsigned char* p = data + 4 * i;
        out.pixels[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    stbi_image_free(data);
    PrepareImage(out);
    return true;
}
