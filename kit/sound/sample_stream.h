// Samples kept at their source and read a block at a time as voices reach
// them, so a long sound (the music) never sits whole in memory. The mixer
// reads each block once and keeps a few; what it hears is the same sample
// for sample as the sound held whole.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Where a streamed sound's samples come from (its file).
class SampleStream {
public:
    virtual ~SampleStream() = default;
    virtual int channels() const = 0;
    virtual int rate() const = 0;
    virtual uint32_t frames() const = 0;
    // Reads count frames from first, interleaved; false when the source can
    // no longer give them (into is then silence).
    virtual bool read(uint32_t first, uint32_t count, int16_t* into) = 0;
};

// The blocks of a stream a mixer holds: the least recently used goes first.
class StreamedSamples {
public:
    static constexpr uint32_t kBlockFrames = 4096;

    // slots blocks are kept (at least two: a frame and the one after it may
    // lie in different blocks).
    StreamedSamples(std::unique_ptr<SampleStream> source, int slots);
    // The samples of frame i (channels of them), valid until the next call
    // but one: the block of the frame asked just before is never dropped.
    const int16_t* frame(uint32_t i);

private:
    struct Slot {
        uint32_t block = UINT32_MAX;
        uint64_t used = 0;
    };
    void load(uint32_t block);

    std::unique_ptr<SampleStream> source_;
    int channels_ = 1;
    std::vector<int16_t> samples_;  // slots of kBlockFrames frames
    std::vector<Slot> slots_;
    size_t last_ = 0;  // the slot of the last frame asked
    uint64_t clock_ = 0;
};
