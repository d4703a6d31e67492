// Not built yet: keeps sounds and their rates, mixes silence.
#include "kit/mixer.h"

#include <cstdio>
#include <cstring>

// Sounds sit in one list that only grows, so the index add returns keeps naming the same sound
// until the mixer is destroyed.
struct Mixer::Impl {
    std::vector<SoundData> sounds;
};

Mixer::Mixer(int) : impl_(new Impl) {}
Mixer::~Mixer() { delete impl_; }
int Mixer::add(SoundData&& data, int) {
    impl_->sounds.push_back(std::move(data));
    return int(impl_->sounds.size()) - 1;
}
void Mixer::play(int, bool, bool) {}
void Mixer::stop(int) {}
void Mixer::setVolume(int, int) {}
void Mixer::setFrequency(int, int) {}
// The index is used unchecked, so sound must be one that add returned.
int Mixer::ownRate(int sound) const { return impl_->sounds[sound].rate; }
// A stereo frame is two 16-bit samples, so 256 frames clear 1024 bytes.
void Mixer::mix(int16_t* out, int frames) { std::memset(out, 0, sizeof(int16_t) * 2 * frames); }

bool LoadWav(const char* path, SoundData& out) {
    FILE* f = fopen(path, "rb");
    if (!f) return false;
    out.rate = 44100;
    fclose(f);
    return true;
}
