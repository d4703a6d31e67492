#include "kit/present_copy.h"

#include <emmintrin.h>

#include <cstddef>
#include <cstring>

namespace {

constexpr size_t kVectorBytes = sizeof(__m128i);
constexpr size_t kPixelsPerVector = kVectorBytes / sizeof(uint32_t);

// n pixels; the streaming stores need 16-byte aligned targets, so a
// misaligned start goes pixel by pixel up to the first boundary (a target
// not even on a pixel boundary is copied plainly).
void StreamPixels(void* target, const uint32_t* src, size_t n) {
    if (reinterpret_cast<uintptr_t>(target) % sizeof(uint32_t) != 0) {
        std::memcpy(target, src, n * sizeof(uint32_t));
        return;
    }
    uint32_t* dst = static_cast<uint32_t*>(target);
    while (n > 0 && reinterpret_cast<uintptr_t>(dst) % kVectorBytes != 0) *dst++ = *src++, --n;
    for (; n >= kPixelsPerVector; n -= kPixelsPerVector, dst += kPixelsPerVector, src += kPixelsPerVector)
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst), _mm_loadu_si128(reinterpret_cast<const __m128i*>(src)));
    for (; n > 0; --n) *dst++ = *src++;
}

}  // namespace

void CopyPictureRows(void* dst, int pitch, const uint32_t* src, int width, int height) {
    if (width <= 0 || height <= 0) return;
    const size_t rowBytes = size_t(width) * sizeof(uint32_t);
    uint8_t* const out = static_cast<uint8_t*>(dst);
    if (size_t(pitch) == rowBytes) {
        StreamPixels(out, src, size_t(width) * size_t(height));
    } else {
        for (int y = 0; y < height; ++y)
            StreamPixels(out + size_t(y) * size_t(pitch), src + size_t(y) * size_t(width), size_t(width));
    }
    // The streamed bytes must be out before the server is told to read them.
    _mm_sfence();
}
