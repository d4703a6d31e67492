/*
 * Measures 16-bit audio in two passes over the same samples. The first feeds a libebur128 meter in
 * short blocks and reads the short-term value after each, then the integrated loudness and true
 * peaks once everything is in. The second scans the raw samples for their peak and the count near
 * full scale. Silence becomes a large finite negative throughout, so maxima and printing work on
 * ordinary numbers.
 */
#include "tools/loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kit/files/wav.h"

namespace {

constexpr double kInt16FullScale = 32768.0;
constexpr double kSilentDb = -1e9;
// Short-term loudness is read this often, as meters that show its maximum do.
constexpr double kShortTermStepSeconds = 0.1;

double ToFigure(double lufs) { return std::isfinite(lufs) ? lufs : kSilentDb; }

}  // namespace

double AmplitudeDb(double amplitude) { return amplitude > 0 ? 20.0 * std::log10(amplitude) : kSilentDb; }

bool MeasureLoudness(const int16_t* samples, size_t frames, int channels, int rate, LoudnessFigures& out) {
    if (channels < 1 || rate < 1) return false;
    ebur128_state* meter =
        ebur128_init(unsigned(channels), unsigned(rate), EBUR128_MODE_I | EBUR128_MODE_S | EBUR128_MODE_TRUE_PEAK);
    if (!meter) return false;
    LoudnessFigures f;
    f.seconds = double(frames) / rate;
    // At 44100 Hz this is 4410 frames; the floor of 1 matters below 10 Hz, where a step of 0 would
    // loop forever.
    const size_t step = std::max<size_t>(1, size_t(kShortTermStepSeconds * rate));
    for (size_t at = 0; at < frames; at += step) {
        const size_t n = std::min(step, frames - at);
        ebur128_add_frames_short(meter, samples + at * size_t(channels), n);
        // Until 3 s have passed the window holds the silence before the start.
        double shortTerm = 0;
        if (ebur128_loudness_shortterm(meter, &shortTerm) == EBUR128_SUCCESS)
            f.shortTermMaxLufs = std::max(f.shortTermMaxLufs, ToFigure(shortTerm));
    }
    double integrated = 0;
    if (ebur128_loudness_global(meter, &integrated) == EBUR128_SUCCESS) f.integratedLufs = ToFigure(integrated);
    double truePeak = 0;
    for (int c = 0; c < channels; ++c)
        if (ebur128_true_peak(meter, unsigned(c), &truePeak) == EBUR128_SUCCESS)
            f.truePeakDbtp = std::max(f.truePeakDbtp, AmplitudeDb(truePeak));
    ebur128_destroy(&meter);

    // -0.1 dBFS gives about 32392.9, so magnitudes from 32393 up count.
    const double fullScale = std::pow(10.0, kFullScaleDbfs / 20.0) * kInt16FullScale;
    int peak = 0;
    for (size_t i = 0; i < frames * size_t(channels); ++i) {
        // Widened to int first, since 32768, the magnitude of the lowest sample, does not fit in
        // int16_t.
        const int size = std::abs(int(samples[i]));
        peak = std::max(peak, size);
        if (size >= fullScale) ++f.samplesAtFullScale;
    }
    f.samplePeakDbfs = AmplitudeDb(peak / kInt16FullScale);
    out = f;
    return true;
}

bool MeasureWavLoudness(const char* path, LoudnessFigures& out) {
    SoundData wav;
    if (!LoadWav(path, wav)) return false;
    // The sample vector counts every channel, so dividing gives frames.
    return MeasureLoudness(wav.samples.data(), wav.samples.size() / size_t(wav.channels), wav.channels, wav.rate, out);
}
