#include "kit/present_copy.h"

#include <cstring>

void CopyPictureRows(void* dst, int pitch, const uint32_t* src, int width, int height) {
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(dst) + size_t(y) * size_t(pitch), src + size_t(y) * size_t(width),
                    size_t(width) * sizeof(uint32_t));
}
