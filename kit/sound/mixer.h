// A small software mixer: every sound owns a few voices used in turn, and
// its playback rate and volume can change while it plays (the engine pitch
// follows the craft's speed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kit/sound/sample_stream.h"

struct SoundData {
    std::vector<int16_t> samples;  // interleaved
    int channels = 1;
    int rate = 44100;
};

class Mixer {
public:
    // The output rate asked of a sound device, and the one of a backend
    // without a device (the headless capture's).
    static constexpr int kDefaultRate = 48000;
    // Rates a sound may be set to; a wider one would stall the voice or
    // read far past its data in one step.
    static constexpr int kMinRate = 100;
    static constexpr int kMaxRate = 200000;
    // Loudest gain a volume above 255 may give (+12 dB); the output saturates.
    static constexpr double kMaxGain = 4.0;
    // The soft limiter, the last stage: sums up to the knee pass unchanged,
    // louder ones bend smoothly towards the ceiling and never pass it.
    static constexpr int kLimiterKnee = 20675;    // -4 dBFS
    static constexpr int kLimiterCeiling = 29205;  // -1 dBFS

    // How hard the limiter has worked: output frames mixed, and those in
    // which it took more than 3 dB off a channel.
    struct LimiterStats {
        uint64_t frames = 0;
        uint64_t framesOver3dB = 0;
    };

    explicit Mixer(int outputRate);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Index of the new sound; voices is how often it may overlap itself.
    int add(SoundData&& data, int voices);
    // A sound whose samples come later (decoded after the start): it takes
    // its index now and stays silent until fill gives it samples of the
    // same channels and rate; -1 for a shape no sound may have.
    int addWaiting(int channels, int rate, int voices);
    // The samples of a waiting sound; false (and nothing changed) for another
    // shape, no samples, or a sound already filled.
    bool fill(int sound, SoundData&& data);
    // A sound read from its source as it plays, a block at a time; -1 for a
    // shape no sound may have or no frames.
    int addStreamed(std::unique_ptr<SampleStream> source, int voices);
    // Starts the next voice of the sound in turn (the oldest one), from the
    // top when fromTop is set, else from where that voice stopped.
    void play(int sound, bool loop, bool fromTop);
    void stop(int sound);
    // 255 full; attenuation 50*log10(v/255) dB; v <= 0 silent; above 255
    // louder, up to kMaxGain.
    void setVolume(int sound, int volume);
    // Playback rate in Hz, for the voices playing and those to come; -1 (or
    // 0) returns to the sound's own rate; others are held to kMinRate..kMaxRate.
    void setFrequency(int sound, int hz);
    // The rate of the sound's file; -1 for no such sound.
    int ownRate(int sound) const;
    // The player's master volume (0 silent .. 1 full), applied after every
    // sound's own volume and before the limiter; changes glide like volumes.
    void setMasterGain(double gain);
    // The gain set last (for tests).
    double masterGain() const;
    // Silences one sound for the player (music off) without touching the
    // volume the game set for it.
    void setSoundMuted(int sound, bool muted);
    // The player's own gain for one sound (0..1, music made softer while the
    // game is held), on top of the game's volume; muted wins.
    void setSoundPlayerGain(int sound, double gain);
    // A held sound's voices stand still and are not heard until it is let go,
    // then go on where they stood (the game's sounds while it is paused).
    void setSoundHeld(int sound, bool held);
    // Writes frames stereo frames (interleaved int16) into out.
    void mix(int16_t* out, int frames);

    // For tests and diagnostics.
    const LimiterStats& limiterStats() const;
    int voiceCount(int sound) const;
    bool voicePlaying(int sound, int voice) const;
    // Source frames the voice has advanced past its start.
    double voicePosition(int sound, int voice) const;

    // The gain a volume gives (0 silent, 1 full).
    static double GainForVolume(int volume);

private:
    struct Impl;
    Impl* impl_;
};
