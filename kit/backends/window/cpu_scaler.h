// Scales the game's picture into a window-sized pixel buffer on the CPU, for
// windows whose pixels we write ourselves (no hardware renderer): whole-number
// scales by pixel and row replication (sharp), other scales bilinear
// (smooth), black bars around. Hand-written because SDL's own surface
// scaler is nearest-only and slower, and the work must allocate nothing per
// frame.
//
// The smooth scale is separable: each source row is mixed along x once into
// a row of the box's width, and each window row mixes the two such rows it
// lies between, so every window pixel costs one mix of two neighbours in
// memory order. Eight pixels a step with AVX2 where the processor has it,
// four with SSE2, the same bytes either way; the rows are split into bands
// worked on two threads when the picture is large.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/backends/window/letterbox.h"
#include "kit/backends/window/scale_bands.h"

// The eight-pixel steps along a row: per step the first of the eight
// source pixels that hold all its neighbours (-1: they lie wider apart),
// per pixel its neighbours' places in those eight and its weight spread
// over its four 16-bit lanes.
struct AlongSteps {
    std::vector<int> from;
    std::vector<int32_t> lanes, nextLanes;
    std::vector<int16_t> weights;
};

class CpuScaler {
public:
    // src: width x height XRGB rows. dst: dstWidth x dstHeight rows of
    // dstPitch bytes, XRGB. Allocates only when the sizes change.
    void scale(const uint32_t* src, int width, int height, uint32_t* dst, int dstWidth, int dstHeight,
               int dstPitch, const Letterbox& box);
    // Whether the black bars are written: not while the window keeps them
    // from an earlier scale into the same memory.
    void writeBars(bool on) { bars_ = on; }
    // For tests and benchmarks: whether the AVX2 steps may be taken, and
    // how many bands on how many helper threads (0 bands: chosen by size).
    void choosePaths(bool allowWide, int bands, int helpers);

    // One band of window rows; public for the band workers only.
    void scaleBand(int band, int thread);

private:
    void prepare(int width, int height, const Letterbox& box, int threads);

    // Per box column (and row): the first source pixel and the weight of
    // the next one, 0..128.
    std::vector<int> column_, nextColumn_, columnWeight_;
    std::vector<int> row_, rowWeight_;
    AlongSteps steps_;
    // Per thread: two source rows mixed along x, and which rows they hold.
    struct Rows {
        std::vector<uint32_t> mixed[2];
        int source[2] = {-1, -1};
    };
    std::vector<Rows> rows_;
    const uint32_t* mixedRow(Rows& rows, int r, int keep);
    int preparedWidth_ = 0, preparedHeight_ = 0;
    Letterbox preparedBox_;
    bool prepared_ = false;

    // The scale in hand, for the bands.
    const uint32_t* src_ = nullptr;
    uint8_t* dst_ = nullptr;
    int width_ = 0, height_ = 0, dstWidth_ = 0, dstHeight_ = 0, dstPitch_ = 0;
    int bandCount_ = 1;
    Letterbox box_;
    bool wide_ = false;

    bool allowWide_ = true;
    bool bars_ = true;
    int chosenBands_ = 0, chosenHelpers_ = 0;
    ScaleBands bands_;
};
