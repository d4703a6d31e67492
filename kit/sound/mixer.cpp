// The software mixer. Positions are 32.32 fixed point in source frames, so
// a rate change only changes the step: the waveform stays continuous and the
// engine's per-frame pitch changes do not click. Volume changes glide over a
// few milliseconds for the same reason.
#include "kit/sound/mixer.h"
#include "kit/math/same_math.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kMaxVoices = 32;
constexpr int kChunkFrames = 512;
constexpr int kOwnRateA = -1;  // -1 and 0 both mean "the file's own rate"
constexpr int kOwnRateB = 0;
constexpr double kFullVolume = 255.0;
constexpr double kVolumeExponent = 50.0 / 20.0;  // 50*log10(v/255) dB as amplitude
// Gain may change by at most this much per output frame: 0 to 1 in ~5 ms.
constexpr float kGainSlewPerFrame = 1.0f / 256.0f;
constexpr int kFracBits = 32;
constexpr uint64_t kFracMask = (uint64_t(1) << kFracBits) - 1;
constexpr float kFracScale = 1.0f / 4294967296.0f;

struct Voice {
    bool active = false;
    bool loop = false;
    uint64_t pos = 0;  // 32.32 source frames
    float gain = 0;
};

struct Sound {
    SoundData data;
    std::unique_ptr<StreamedSamples> stream;  // or samples read as they play
    uint32_t frames = 0;
    std::vector<Voice> voices;
    int next = 0;       // the voice the next play takes
    int last = 0;       // the voice the last play took
    float targetGain = 1;  // the game's volume times the player's gain, 0 while muted
    float volumeGain = 1;  // the game's volume
    float playerGain = 1;  // the player's gain for this sound
    bool muted = false;
    bool held = false;
    uint64_t step = 0;  // 32.32 source frames per output frame
};

uint64_t StepFor(int rate, int outputRate) { return (uint64_t(rate) << kFracBits) / uint64_t(outputRate); }

float Slew(float gain, float target) {
    if (gain < target) return std::min(gain + kGainSlewPerFrame, target);
    return std::max(gain - kGainSlewPerFrame, target);
}

// Wraps or ends a voice that ran past the end; false once it has ended.
bool WrapVoice(Voice& v, uint32_t frames) {
    if ((v.pos >> kFracBits) < frames) return true;
    if (!v.loop) {
        v.active = false;
        return false;
    }
    v.pos %= uint64_t(frames) << kFracBits;
    return true;
}

// Adds one voice of a sound to acc (interleaved stereo floats); at(i) gives
// the samples of source frame i.
template <typename FrameAt>
void MixVoiceFrom(const Sound& s, Voice& v, float* acc, int n, FrameAt at) {
    const int ch = s.data.channels;
    if (!WrapVoice(v, s.frames)) return;
    for (int f = 0; f < n; ++f) {
        const uint32_t i = uint32_t(v.pos >> kFracBits);
        // The sample after the last is the first one when looping, so the
        // loop seam interpolates across; a single shot holds its last value.
        const uint32_t j = i + 1 < s.frames ? i + 1 : (v.loop ? 0 : i);
        const float t = float(v.pos & kFracMask) * kFracScale;
        if (v.gain != s.targetGain) v.gain = Slew(v.gain, s.targetGain);
        const int16_t* a = at(i);
        const int16_t* b = at(j);
        const float a0 = a[0], b0 = b[0];
        const float left = a0 + (b0 - a0) * t;
        float right = left;
        if (ch == 2) {
            const float a1 = a[1], b1 = b[1];
            right = a1 + (b1 - a1) * t;
        }
        acc[2 * f] += left * v.gain;
        acc[2 * f + 1] += right * v.gain;
        v.pos += s.step;
        if (!WrapVoice(v, s.frames)) return;
    }
}

void MixVoice(Sound& s, Voice& v, float* acc, int n) {
    if (s.stream) {
        StreamedSamples& stream = *s.stream;
        MixVoiceFrom(s, v, acc, n, [&stream](uint32_t i) { return stream.frame(i); });
        return;
    }
    const int16_t* src = s.data.samples.data();
    const size_t ch = size_t(s.data.channels);
    MixVoiceFrom(s, v, acc, n, [src, ch](uint32_t i) { return src + i * ch; });
}

// Music, engine and a jingle together can pass full scale. Hard clipping
// there crackles; above the knee the sum is bent smoothly towards a ceiling
// 1 dB under full scale instead (slope 1 at the knee, never passing it), so
// even the busiest moment keeps clear of the rail and of the overshoot a
// converter's reconstruction adds. Quieter mixes pass untouched.
constexpr float kKnee = float(Mixer::kLimiterKnee);
constexpr float kHeadroom = float(Mixer::kLimiterCeiling - Mixer::kLimiterKnee);
// Gain reduction of 3 dB: the input is this many times the output.
constexpr float kThreeDb = 1.4125375f;

int16_t Limit(float x, bool& over3dB) {
    const float size = std::fabs(x);
    if (size <= kKnee) return int16_t(std::lrintf(x));
    const float bent = kKnee + kHeadroom * same::TanhF((size - kKnee) / kHeadroom);
    if (size > kThreeDb * bent) over3dB = true;
    return int16_t(std::lrintf(std::copysign(bent, x)));
}

}  // namespace

struct Mixer::Impl {
    int outputRate = kDefaultRate;
    std::vector<Sound> sounds;
    float acc[2 * kChunkFrames];
    float master = 1;
    float masterTarget = 1;
    LimiterStats limiter;

    Sound* find(int sound) {
        return sound >= 0 && sound < int(sounds.size()) ? &sounds[size_t(sound)] : nullptr;
    }
    const Sound* find(int sound) const {
        return sound >= 0 && sound < int(sounds.size()) ? &sounds[size_t(sound)] : nullptr;
    }
    const Voice* voice(int sound, int index) const {
        const Sound* s = find(sound);
        return s && index >= 0 && index < int(s->voices.size()) ? &s->voices[size_t(index)] : nullptr;
    }
};

Mixer::Mixer(int outputRate) : impl_(new Impl) { impl_->outputRate = outputRate > 0 ? outputRate : kDefaultRate; }

Mixer::~Mixer() { delete impl_; }

double Mixer::GainForVolume(int volume) {
    if (volume <= 0) return 0.0;
    return std::min(same::Pow(volume / kFullVolume, kVolumeExponent), kMaxGain);
}

int Mixer::add(SoundData&& data, int voices) {
    const int sound = addWaiting(data.channels, data.rate, voices);
    if (sound < 0) return -1;
    if (!fill(sound, std::move(data))) {
        impl_->sounds.pop_back();
        return -1;
    }
    return sound;
}

int Mixer::addWaiting(int channels, int rate, int voices) {
    if ((channels != 1 && channels != 2) || rate <= 0) return -1;
    Sound s;
    s.data.channels = channels;
    s.data.rate = rate;
    s.voices.resize(size_t(std::clamp(voices, 1, kMaxVoices)));
    s.step = StepFor(std::clamp(rate, kMinRate, kMaxRate), impl_->outputRate);
    impl_->sounds.push_back(std::move(s));
    return int(impl_->sounds.size()) - 1;
}

int Mixer::addStreamed(std::unique_ptr<SampleStream> source, int voices) {
    if (!source || source->frames() == 0) return -1;
    const int sound = addWaiting(source->channels(), source->rate(), voices);
    if (sound < 0) return -1;
    Sound& s = impl_->sounds.back();
    s.frames = source->frames();
    // Two blocks a voice: the one it plays and the next, or the loop's top.
    s.stream = std::make_unique<StreamedSamples>(std::move(source), 2 * int(s.voices.size()));
    return sound;
}

bool Mixer::fill(int sound, SoundData&& data) {
    Sound* s = impl_->find(sound);
    const int ch = data.channels;
    if (!s || s->frames != 0 || ch != s->data.channels || data.rate != s->data.rate ||
        data.samples.size() < size_t(ch))
        return false;
    s->frames = uint32_t(data.samples.size() / size_t(ch));
    s->data = std::move(data);
    return true;
}

void Mixer::play(int sound, bool loop, bool fromTop) {
    Sound* s = impl_->find(sound);
    if (!s || s->frames == 0) return;  // no samples (yet): nothing to play
    int index = s->next;
    if (!fromTop) {
        index = s->last;  // resume where the last voice stopped
    } else {
        s->next = (s->next + 1) % int(s->voices.size());
    }
    Voice& v = s->voices[size_t(index)];
    if (fromTop || (v.pos >> kFracBits) >= s->frames) v.pos = 0;
    v.active = true;
    v.loop = loop;
    v.gain = s->targetGain;
    s->last = index;
}

void Mixer::stop(int sound) {
    Sound* s = impl_->find(sound);
    if (!s) return;
    for (Voice& v : s->voices) v.active = false;
}

// At the player's full gain the target is the game's volume exactly, so
// the mix of the game alone never changes.
static void SetTarget(Sound& s) { s.targetGain = s.muted ? 0.0f : s.volumeGain * s.playerGain; }

void Mixer::setVolume(int sound, int volume) {
    Sound* s = impl_->find(sound);
    if (!s) return;
    s->volumeGain = float(GainForVolume(volume));
    SetTarget(*s);
}

void Mixer::setMasterGain(double gain) { impl_->masterTarget = float(std::clamp(gain, 0.0, 1.0)); }

double Mixer::masterGain() const { return impl_->masterTarget; }

void Mixer::setSoundMuted(int sound, bool muted) {
    Sound* s = impl_->find(sound);
    if (!s) return;
    s->muted = muted;
    SetTarget(*s);
}

void Mixer::setSoundPlayerGain(int sound, double gain) {
    Sound* s = impl_->find(sound);
    if (!s) return;
    s->playerGain = float(std::clamp(gain, 0.0, 1.0));
    SetTarget(*s);
}

void Mixer::setSoundHeld(int sound, bool held) {
    Sound* s = impl_->find(sound);
    if (s) s->held = held;
}

void Mixer::setFrequency(int sound, int hz) {
    Sound* s = impl_->find(sound);
    if (!s) return;
    const int rate = (hz == kOwnRateA || hz == kOwnRateB) ? s->data.rate : hz;
    s->step = StepFor(std::clamp(rate, kMinRate, kMaxRate), impl_->outputRate);
}

int Mixer::ownRate(int sound) const {
    const Sound* s = impl_->find(sound);
    return s ? s->data.rate : -1;
}

void Mixer::mix(int16_t* out, int frames) {
    float* acc = impl_->acc;
    while (frames > 0) {
        const int n = std::min(frames, kChunkFrames);
        std::fill(acc, acc + 2 * n, 0.0f);
        for (Sound& s : impl_->sounds)
            for (Voice& v : s.voices)
                if (v.active && !s.held) MixVoice(s, v, acc, n);
        float& m = impl_->master;
        for (int f = 0; f < n; ++f) {
            if (m != impl_->masterTarget) m = Slew(m, impl_->masterTarget);
            bool over3dB = false;
            out[2 * f] = Limit(acc[2 * f] * m, over3dB);
            out[2 * f + 1] = Limit(acc[2 * f + 1] * m, over3dB);
            impl_->limiter.framesOver3dB += over3dB;
        }
        impl_->limiter.frames += uint64_t(n);
        out += 2 * n;
        frames -= n;
    }
}

const Mixer::LimiterStats& Mixer::limiterStats() const { return impl_->limiter; }

int Mixer::voiceCount(int sound) const {
    const Sound* s = impl_->find(sound);
    return s ? int(s->voices.size()) : 0;
}

bool Mixer::voicePlaying(int sound, int voice) const {
    const Voice* v = impl_->voice(sound, voice);
    return v && v->active;
}

double Mixer::voicePosition(int sound, int voice) const {
    const Voice* v = impl_->voice(sound, voice);
    return v ? double(v->pos) / double(uint64_t(1) << kFracBits) : 0.0;
}
