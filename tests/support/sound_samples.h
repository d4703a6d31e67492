// Sounds made in tests, with no file behind them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/sound/mixer.h"

// The rate the tests' mixers mix at, and their sounds' rate unless told, so
// a sound plays sample for sample.
constexpr int kOut = 48000;

// frames frames of one sample value on every channel.
inline SoundData Constant(int16_t value, int frames, int rate = kOut, int channels = 1) {
    SoundData d;
    d.samples.assign(size_t(frames) * size_t(channels), value);
    d.rate = rate;
    d.channels = channels;
    return d;
}
