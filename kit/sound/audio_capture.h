// Audio out of a headless run: every presented frame mixes exactly one
// frame's worth of sound (800 stereo samples at 48 kHz) from the game's
// mixer and appends it to a 16-bit stereo WAV file. The same run therefore
// gives the same bytes, and a play's replay can be listened to.
//
// Where a sound lands: the present at the head of frame N mixes samples
// 800*(N-1) .. 800*N-1, the time before frame N's game step. A sound that
// the game starts in frame N (its trace line reads "N PlaySound ...", the
// clock then reads N * 16666 us) therefore begins at sample 800*N, and the
// sounds started during start-up (frame 0) at sample 0.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "kit/kit.h"
#include "kit/sound/mixer.h"

class AudioCapture {
public:
    static constexpr int kRate = Mixer::kDefaultRate;
    static constexpr int kChannels = 2;
    static constexpr int kFramesPerVideoFrame = kRate / kRefreshHz;  // 800

    AudioCapture() = default;
    ~AudioCapture();
    AudioCapture(const AudioCapture&) = delete;
    AudioCapture& operator=(const AudioCapture&) = delete;

    // Creates the file with a header whose sizes close() fills in. False,
    // with a one-line reason, when it cannot be written.
    bool open(const std::string& path, std::string& error);
    // Mixes the next 800 stereo samples from the mixer into the file.
    void addVideoFrame(Mixer& mixer);
    // Writes the sizes into the header and closes; false if any write failed.
    bool close();

private:
    FILE* file_ = nullptr;
    uint64_t frames_ = 0;
    bool failed_ = false;
    int16_t block_[kFramesPerVideoFrame * kChannels] = {};
};
