/*
 * Caches blocks of a stream in a fixed set of slots. frame() tries the slot used last, then
 * searches the others, and on a miss has load() overwrite the least recently used one.
 */
#include "kit/sound/sample_stream.h"

#include <algorithm>

StreamedSamples::StreamedSamples(std::unique_ptr<SampleStream> source, int slots)
    : source_(std::move(source)), channels_(source_->channels()), slots_(size_t(std::max(slots, 2))) {
    // Taken whole now, so the mixer never allocates while it plays.
    samples_.resize(slots_.size() * kBlockFrames * size_t(channels_));
}

const int16_t* StreamedSamples::frame(uint32_t i) {
    // In stereo, frame 5000 is block 1, 904 frames in, so offset 1808.
    const uint32_t block = i / kBlockFrames;
    const size_t offset = size_t(i % kBlockFrames) * size_t(channels_);
    if (slots_[last_].block != block) {
        // An index past the end marks "not found".
        last_ = slots_.size();
        for (size_t s = 0; s < slots_.size(); ++s)
            if (slots_[s].block == block) last_ = s;
        if (last_ == slots_.size()) {
            // Unfilled slots have used 0, so they go before any filled one.
            last_ = size_t(std::min_element(slots_.begin(), slots_.end(),
                                            [](const Slot& a, const Slot& b) { return a.used < b.used; }) -
                           slots_.begin());
            load(block);
        }
    }
    slots_[last_].used = ++clock_;
    return samples_.data() + last_ * kBlockFrames * size_t(channels_) + offset;
}

// Reads block into the slot last_ names.
void StreamedSamples::load(uint32_t block) {
    int16_t* into = samples_.data() + last_ * kBlockFrames * size_t(channels_);
    const uint32_t first = block * kBlockFrames;
    // The last block may be short; i must be below the source's frame count or this subtraction
    // wraps.
    const uint32_t count = std::min(kBlockFrames, source_->frames() - first);
    if (!source_->read(first, count, into)) std::fill(into, into + size_t(count) * size_t(channels_), int16_t(0));
    // Set even after a failed read, so the silence stays cached until the slot is reused.
    slots_[last_].block = block;
}
