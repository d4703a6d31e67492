// Scales the game's picture into a window-sized pixel buffer on the CPU, for
// windows whose pixels we write ourselves (no hardware renderer): whole-number
// scales by pixel and row replication (sharp), other scales bilinear
// (smooth), black bars around. Hand-written because SDL's own surface
// scaler is nearest-only and slower, and the work must allocate nothing per
// frame.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/backends/window/letterbox.h"

class CpuScaler {
public:
    // src: width x height XRGB rows. dst: dstWidth x dstHeight rows of
    // dstPitch bytes, XRGB. Allocates only when the sizes change.
    void scale(const uint32_t* src, int width, int height, uint32_t* dst, int dstWidth, int dstHeight,
               int dstPitch, const Letterbox& box);

private:
    void prepare(int width, int height, const Letterbox& box);
    void scaleWhole(const uint32_t* src, int width, int height, uint8_t* dst, int dstPitch, const Letterbox& box);
    void scaleSmooth(const uint32_t* src, int width, int height, uint8_t* dst, int dstPitch, const Letterbox& box);

    // Per destination column (and row): the first source pixel and the
    // weight of the next one, 0..256.
    std::vector<int> column_, columnWeight_;
    std::vector<int> row_, rowWeight_;
    std::vector<uint32_t> blendedRow_;
    int preparedWidth_ = 0, preparedHeight_ = 0;
    Letterbox preparedBox_;
};
