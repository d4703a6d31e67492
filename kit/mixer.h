// A small software mixer: every sound owns a few voices used in turn, and
// its playback rate and volume can change while it plays (the engine pitch
// follows the craft's speed).
#pragma once

#include <cstdint>
#include <vector>

struct SoundData {
    std::vector<int16_t> samples;  // interleaved
    int channels = 1;
    int rate = 44100;
};

// 8- and 16-bit PCM WAV, mono or stereo.
bool LoadWav(const char* path, SoundData& out);

class Mixer {
public:
    explicit Mixer(int outputRate);
    ~Mixer();
    // Index of the new sound; voices is how often it may overlap itself.
    int add(SoundData&& data, int voices);
    void play(int sound, bool loop, bool fromTop);
    void stop(int sound);
    // 255 full; attenuation 50*log10(v/255) dB; v <= 0 silent.
    void setVolume(int sound, int volume);
    // Playback rate in Hz; -1 returns to the sound's own rate.
    void setFrequency(int sound, int hz);
    int ownRate(int sound) const;
    // Adds nothing but fills: writes frames stereo frames into out.
    void mix(int16_t* out, int frames);

private:
    struct Impl;
    Impl* impl_;
};
