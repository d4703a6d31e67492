/*
 * Reads a whole PNG into memory, joins its IDAT chunks into one zlib stream, inflates that in a
 * single call, undoes the row filters in place and packs each pixel into a 32-bit word with alpha
 * in the top byte. Each stage relies on lengths and limits checked by the one before, so their
 * order matters. The caller's size and pixels are written only after the last check has passed, so
 * a false return leaves them as they were.
 */
#include "kit/files/png_fast.h"
#include "kit/files/regular_file.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned char kSignature[8] = {137, 'P', 'N', 'G', '\r', '\n', 26, '\n'};
constexpr int kChannels = 4;
// Bigger pictures go to the general decoder, which has its own limits.
constexpr uint32_t kMaxSide = 1 << 14;
// Needed beside the side limit: 16384 x 16384 would pass that with 2^28 pixels, while this stops
// at 2^26, or 256 MiB of RGBA.
constexpr uint64_t kMaxPixels = uint64_t(1) << 26;

// High byte first, so 0, 0, 1, 2 reads as 258. The casts keep a top byte of 128 or more from being
// shifted into an int's sign bit.
uint32_t Be32(const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

bool ReadFile(const char* path, std::vector<unsigned char>& out) {
    FILE* f = OpenRegularFile(path);
    if (!f) return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(f) : -1;
    // Rejects both an empty file and the -1 of a failed ftell before size is converted to an
    // unsigned count.
    ok = ok && size > 0 && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        out.resize(size_t(size));
        ok = std::fread(out.data(), 1, out.size(), f) == out.size();
    }
    std::fclose(f);
    return ok;
}

// Picks whichever of left (a), above (b) and upper left (c) lies nearest a + b - c. For 10, 20, 12
// the target is 18, so b wins. Ties must go to a, then b, as in the encoder, or the pixels come
// out different.
int Paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes the row filters in place, one tight loop per filter; false for
// an unknown filter. The row above the first is zeros.
bool Unfilter(unsigned char* raw, uint32_t width, uint32_t height, std::vector<unsigned char>& zeros) {
    const size_t stride = size_t(width) * kChannels;
    zeros.assign(stride, 0);
    const unsigned char* b = zeros.data();
    for (uint32_t y = 0; y < height; ++y) {
        // Each stored row is one filter byte followed by stride bytes of pixels.
        unsigned char* row = raw + y * (stride + 1);
        unsigned char* cur = row + 1;
        const int c = kChannels;
        switch (row[0]) {
            case 0: break;
            case 1:
                // Must run left to right, because cur[i - c] has to be decoded already. The first
                // pixel has no left neighbour and stays as it is. Sums wrap at 256: 200 + 100
                // gives 44.
                for (size_t i = c; i < stride; ++i) cur[i] = static_cast<unsigned char>(cur[i] + cur[i - c]);
                break;
            case 2:
                for (size_t i = 0; i < stride; ++i) cur[i] = static_cast<unsigned char>(cur[i] + b[i]);
                break;
            case 3:
                for (size_t i = 0; i < size_t(c); ++i) cur[i] = static_cast<unsigned char>(cur[i] + (b[i] >> 1));
                for (size_t i = c; i < stride; ++i)
                    cur[i] = static_cast<unsigned char>(cur[i] + ((cur[i - c] + b[i]) >> 1));
                break;
            case 4:
                // With left and upper left both zero, Paeth always gives the byte above, so the
                // first pixel needs no call.
                for (size_t i = 0; i < size_t(c); ++i) cur[i] = static_cast<unsigned char>(cur[i] + b[i]);
                for (size_t i = c; i < stride; ++i)
                    cur[i] = static_cast<unsigned char>(cur[i] + Paeth(cur[i - c], b[i], b[i - c]));
                break;
            default: return false;
        }
        // The next row is predicted from this one's decoded bytes, hence the top to bottom order.
        b = cur;
    }
    return true;
}

}  // namespace

bool DecodeSimplePng(const char* path, int& width, int& height, std::vector<uint32_t>& pixels) {
    std::vector<unsigned char> file;
    // 25 bytes is a whole IHDR chunk: length 4, type 4, data 13, checksum 4. The fixed offsets
    // read below therefore stay inside the file.
    if (!ReadFile(path, file) || file.size() < 8 + 25 || std::memcmp(file.data(), kSignature, 8) != 0) return false;
    // IHDR first, as the format demands.
    const unsigned char* ihdr = file.data() + 8;
    if (Be32(ihdr) != 13 || std::memcmp(ihdr + 4, "IHDR", 4) != 0) return false;
    const uint32_t w = Be32(ihdr + 8), h = Be32(ihdr + 12);
    const unsigned char depth = ihdr[16], colour = ihdr[17], compression = ihdr[18], filter = ihdr[19],
                        interlace = ihdr[20];
    if (depth != 8 || colour != 6 || compression != 0 || filter != 0 || interlace != 0) return false;
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide || uint64_t(w) * h > kMaxPixels) return false;
    // The compressed stream from every IDAT; any critical chunk other than
    // these (a palette, say) is the general decoder's to judge.
    std::vector<unsigned char> stream;
    size_t at = 8 + 12 + 13;
    bool ended = false;
    while (!ended && at + 12 <= file.size()) {
        const uint32_t length = Be32(file.data() + at);
        const unsigned char* type = file.data() + at + 4;
        // The loop condition guarantees 12 bytes from here, so the subtraction cannot wrap, and a
        // huge length is refused without being added to anything.
        if (length > file.size() - at - 12) return false;
        // Bit 0x20 of the first type letter is its lower case, which marks an optional chunk: tEXt
        // is skipped, PLTE ends the attempt.
        if (std::memcmp(type, "IDAT", 4) == 0) stream.insert(stream.end(), type + 4, type + 4 + length);
        else if (std::memcmp(type, "IEND", 4) == 0) ended = true;
        else if (!(type[0] & 0x20)) return false;
        at += 12 + size_t(length);
    }
    if (!ended || stream.empty()) return false;
    const size_t rawSize = size_t(h) * (size_t(w) * kChannels + 1);
    std::vector<unsigned char> raw(rawSize + 1);  // one spare byte shows a stream that is too long
    uLongf produced = uLongf(raw.size());
    if (uncompress(raw.data(), &produced, stream.data(), uLong(stream.size())) != Z_OK || produced != rawSize)
        return false;
    std::vector<unsigned char> zeros;
    if (!Unfilter(raw.data(), w, h, zeros)) return false;
    pixels.resize(size_t(w) * h);
    for (uint32_t y = 0; y < h; ++y) {
        const unsigned char* p = raw.data() + y * (size_t(w) * kChannels + 1) + 1;
        uint32_t* out = pixels.data() + size_t(y) * w;
        for (uint32_t x = 0; x < w; ++x, p += kChannels)
            out[x] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    width = int(w), height = int(h);
    return true;
}
