/*
 * Judges a PNG picture by its layout, without decoding pixels. The width and height come from the
 * IHDR chunk, which must be first; then the chunk lengths are followed through the file to see
 * that none runs past its end.
 */
#include "kit/files/picture_bounds.h"
#include "kit/files/regular_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kSignatureBytes = 8;
constexpr size_t kChunkHeader = 8;   // length and type
constexpr size_t kChunkTrailer = 4;  // checksum
constexpr size_t kIhdrBody = 13;

// PNG stores numbers with the highest byte first: 00 00 01 00 is 256.
uint32_t Be32(const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

}  // namespace

bool PictureWithinBounds(const char* path) {
    FILE* f = OpenRegularFile(path);
    if (!f) return false;
    bool ok = fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? ftell(f) : -1;
    unsigned char head[kSignatureBytes + kChunkHeader + kIhdrBody];
    ok = ok && size > 0 && fseek(f, 0, SEEK_SET) == 0 && fread(head, 1, sizeof head, f) == sizeof head &&
         memcmp(head + kSignatureBytes + 4, "IHDR", 4) == 0;
    if (ok) {
        const uint32_t w = Be32(head + kSignatureBytes + kChunkHeader);
        const uint32_t h = Be32(head + kSignatureBytes + kChunkHeader + 4);
        if (w > uint32_t(kMaxImageSide) || h > uint32_t(kMaxImageSide)) {
            fprintf(stderr, "torvel: %s is %u x %u pixels, more than the %d x %d a picture may have; not loaded\n",
                    path, w, h, kMaxImageSide, kMaxImageSide);
            ok = false;
        }
    }
    // Every chunk must fit in what is left of the file.
    long at = long(kSignatureBytes);
    while (ok && at + long(kChunkHeader) <= size) {
        unsigned char chunk[kChunkHeader];
        ok = fseek(f, at, SEEK_SET) == 0 && fread(chunk, 1, kChunkHeader, f) == kChunkHeader;
        // Summed in 64 bits, as a chunk may claim a length near 4 GiB. IHDR at 8 ends at 8 + 8 +
        // 13 + 4 = 33, where the next chunk starts.
        const uint64_t end = uint64_t(at) + kChunkHeader + Be32(chunk) + kChunkTrailer;
        if (ok && end > uint64_t(size) + kChunkTrailer) ok = false;  // a missing last checksum is tolerated
        // Whatever follows IEND is not looked at.
        if (ok && memcmp(chunk + 4, "IEND", 4) == 0) break;
        at = long(end);
    }
    fclose(f);
    return ok;
}
