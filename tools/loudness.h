// Loudness of a sound file as a listener and a broadcast meter judge it:
// ITU-R BS.1770 integrated loudness with its gating, the loudest 3-second
// (short-term) stretch, a true-peak estimate and the samples at full scale.
// The meter itself is libebur128; this only feeds it and counts.
#pragma once

#include <cstddef>
#include <cstdint>

struct LoudnessFigures {
    double integratedLufs = -1e9;  // -inf (reported as a large negative) for silence
    double shortTermMaxLufs = -1e9;
    double truePeakDbtp = -1e9;
    double samplePeakDbfs = -1e9;
    uint64_t samplesAtFullScale = 0;  // single channel samples at or above kFullScaleDbfs
    double seconds = 0;
};

// What counts as full scale for the count above.
constexpr double kFullScaleDbfs = -0.1;

// Interleaved 16-bit samples (full scale 32768). False when the meter cannot
// be set up (no channels, a bad rate).
bool MeasureLoudness(const int16_t* samples, size_t frames, int channels, int rate, LoudnessFigures& out);
// The same for a WAV file; false when it cannot be read.
bool MeasureWavLoudness(const char* path, LoudnessFigures& out);

// dB of an amplitude relative to full scale; a very large negative for 0.
double AmplitudeDb(double amplitude);
