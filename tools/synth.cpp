/*
 * Synthesises sound into a buffer of float samples, shapes it and encodes it as WAV bytes. AddNote
 * mixes notes into a Wave that already has its full length, taking raw samples from VoiceSample
 * and passing some voices through a filter whose state lasts for that one note. Echo, reverb, DC
 * removal, fades and level changes rewrite the same buffer in place, so their order matters.
 * Samples may go beyond 1 until WavBytes clamps them, so levelling belongs after the steps that
 * add signal.
 */
#include "tools/synth.h"

#include <algorithm>
#include <cmath>

// Rounds to whole frames before multiplying by the channel count, so the interleaved buffer cannot
// end in the middle of a frame.
Wave::Wave(int rate_, double seconds, int channels_)
    : rate(rate_), channels(channels_), s(size_t(std::lround(seconds * rate_)) * size_t(channels_), 0.0f) {}

namespace {
// Low byte first, the order RIFF requires whatever the host's own byte order; Put32 builds on it,
// low half first.
void Put16(std::string& b, uint16_t v) {
    b.push_back(char(v & 0xFF));
    b.push_back(char(v >> 8));
}
void Put32(std::string& b, uint32_t v) {
    Put16(b, uint16_t(v & 0xFFFF));
    Put16(b, uint16_t(v >> 16));
}
}  // namespace

std::string WavBytes(const Wave& w) {
    const uint32_t dataBytes = uint32_t(w.s.size() * 2);
    std::string b;
    b.reserve(44 + dataBytes);
    b += "RIFF";
    // The RIFF size leaves out the first 8 of the 44 header bytes, hence 36.
    Put32(b, 36 + dataBytes);
    b += "WAVEfmt ";
    Put32(b, 16);
    Put16(b, 1);  // PCM
    Put16(b, uint16_t(w.channels));
    Put32(b, uint32_t(w.rate));
    Put32(b, uint32_t(w.rate * w.channels * 2));
    Put16(b, uint16_t(w.channels * 2));
    Put16(b, 16);
    b += "data";
    Put32(b, dataBytes);
    for (float v : w.s) {
        // Clamping comes before the conversion, as a louder sample would wrap round in int16_t.
        double c = std::max(-1.0, std::min(1.0, double(v)));
        Put16(b, uint16_t(int16_t(std::lround(c * 32767.0))));
    }
    return b;
}

void Normalize(Wave& w, float peak) {
    float m = 0.0f;
    for (float v : w.s) m = std::max(m, std::fabs(v));
    // Silence has no peak to scale from, and dividing by it would fill the buffer with non-finite
    // values.
    if (m <= 0.0f) return;
    const float k = peak / m;
    for (float& v : w.s) v *= k;
}

void RemoveDc(Wave& w, bool loop) {
    for (int c = 0; c < w.channels; ++c) {
        OnePole low;
        const size_t n = w.frames();
        // For a loop, pass 0 only runs the filter to the state it has at the end of the sound, and
        // pass 1 writes from there. A one-shot goes straight to pass 1 with the filter at rest.
        for (int pass = loop ? 0 : 1; pass < 2; ++pass)
            for (size_t i = 0; i < n; ++i) {
                float& v = w.s[i * size_t(w.channels) + size_t(c)];
                const double high = low.High(v, 20.0, w.rate);
                if (pass == 1) v = float(high);
            }
    }
}

double LoudestWindowDb(const Wave& w) {
    const size_t window = size_t(w.rate / 20) * size_t(w.channels);
    double loudest = 0.0;
    // Windows overlap by half, so a burst that straddles one boundary falls more fully inside the
    // next window.
    for (size_t start = 0; start < w.s.size(); start += window / 2) {
        const size_t end = std::min(w.s.size(), start + window);
        double sum = 0.0;
        for (size_t i = start; i < end; ++i) sum += double(w.s[i]) * w.s[i];
        // A cut-off window at the end is still divided by the full length, so a few loud last
        // samples do not count as a loud window.
        loudest = std::max(loudest, sum / double(window));
    }
    // The small term keeps the logarithm finite: silence gives -200 dB.
    return 10.0 * std::log10(loudest + 1e-20);
}

void NormalizeLoudness(Wave& w, double targetDb, float peakCap) {
    float peak = 0.0f;
    for (float v : w.s) peak = std::max(peak, std::fabs(v));
    if (peak <= 0.0f) return;
    double k = std::pow(10.0, (targetDb - LoudestWindowDb(w)) / 20.0);
    // With loudness -26, target -20, peak 0.6 and cap 0.9, the wanted gain is about 2.0 but the
    // cap allows 1.5, so 1.5 is used.
    k = std::min(k, double(peakCap / peak));
    for (float& v : w.s) v = float(v * k);
}

void FadeEnds(Wave& w, double inSeconds, double outSeconds) {
    const size_t n = w.frames();
    const size_t fin = std::min(n, size_t(inSeconds * w.rate));
    const size_t fout = std::min(n, size_t(outSeconds * w.rate));
    for (size_t i = 0; i < n; ++i) {
        float k = 1.0f;
        if (i < fin) k = float(i) / float(fin);
        // The last frame gets gain 0. Where the two fades overlap the smaller gain applies, and a
        // fade of zero frames never reaches its division.
        if (n - 1 - i < fout) k = std::min(k, float(n - 1 - i) / float(fout));
        for (int c = 0; c < w.channels; ++c) w.s[i * size_t(w.channels) + size_t(c)] *= k;
    }
}

// Correction for a jump at the phase wrap, nonzero only within one step dt of it. It climbs from 0
// to 1 just before the wrap and from -1 to 0 just after, so SawWave passes through 0 there instead
// of leaping from 1 to -1.
double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double SawWave(double phase, double dt) { return 2.0 * phase - 1.0 - PolyBlep(phase, dt); }

double SquareWave(double phase, double dt, double duty) {
    double v = phase < duty ? 1.0 : -1.0;
    v += PolyBlep(phase, dt);
    // Phase measured from the falling edge, wrapped into 0..1: phase 0.1 with duty 0.25 gives
    // 0.85. That edge needs the opposite sign to the rising one at 0.
    double t2 = phase - duty;
    if (t2 < 0.0) t2 += 1.0;
    v -= PolyBlep(t2, dt);
    return v;
}

double TriangleWave(double phase) { return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase; }

double AttackDecay(double t, double attack, double decay) {
    if (t < 0.0) return 0.0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

void Svf::Run(double x, double cutoffHz, double q, int rate) {
    // The tangent below grows without bound as the cutoff nears half the sample rate, so the
    // cutoff is held under it.
    cutoffHz = std::min(cutoffHz, rate * 0.45);
    const double g = std::tan(3.141592653589793 * cutoffHz / rate);
    const double k = 1.0 / q;
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double v3 = x - ic2;
    const double v1 = a1 * ic1 + a2 * v3;
    const double v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2.0 * v1 - ic1;
    ic2 = 2.0 * v2 - ic2;
    lp = v2;
    bp = v1;
    hp = x - k * v1 - v2;
}

double OnePole::Low(double x, double cutoffHz, int rate) {
    const double a = 1.0 - std::exp(-kTwoPi * cutoffHz / rate);
    y += a * (x - y);
    return y;
}

double NoteHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

double SoftClip(double x) { return std::tanh(x); }

namespace {

// One unfiltered sample of a note, t seconds after its start. For Square, Brass and Sine, length
// is where the release begins; Bell uses it to stretch its decay, and Pluck ignores it.
double VoiceSample(Voice voice, double t, double length, double hz, int rate) {
    const double dt = hz / rate;
    const double ph = hz * t - std::floor(hz * t);
    switch (voice) {
    case Voice::Bell: {
        const double index = 2.2 * std::exp(-t / 0.18);
        const double mod = std::sin(kTwoPi * hz * 3.5 * t) * index;
        return std::sin(kTwoPi * hz * t + mod) * AttackDecay(t, 0.002, 0.35 + 0.25 * length);
    }
    case Voice::Square: {
        // Vibrato of 0.6 % at 5.5 Hz, fading in: the phase is the integral
        // of the wobbling frequency.
        const double w = kTwoPi * 5.5;
        const double cycles = hz * t + hz * 0.006 * (1.0 - std::cos(w * t)) / w * Clamp01(float(t / 0.15));
        const double p2 = cycles - std::floor(cycles);
        const double env = t < length ? std::min(1.0, t / 0.004) * (0.75 + 0.25 * std::exp(-t / 0.05))
                                      : 0.75 * std::exp(-(t - length) / 0.03);
        return 0.5 * SquareWave(p2, dt, 0.5) * env;
    }
    case Voice::Brass: {
        const double env = t < length ? std::min(1.0, t / 0.02) : std::exp(-(t - length) / 0.08);
        // The second saw starts 0.37 cycles ahead and gains 0.003 * hz cycles a second, so it
        // sounds 0.3 % sharp and beats against the first.
        return 0.5 * (SawWave(ph, dt) + 0.6 * SawWave(std::fmod(ph * 1.0 + 0.37 + 0.003 * hz * t, 1.0), dt)) * env;
    }
    case Voice::Pluck: {
        const double env = AttackDecay(t, 0.002, 0.12);
        return 0.5 * SquareWave(ph, dt, 0.25) * env;
    }
    case Voice::Sine: {
        const double env = t < length ? std::min(1.0, t / 0.01) : std::exp(-(t - length) / 0.05);
        return std::sin(kTwoPi * hz * t) * env;
    }
    }
    return 0.0;
}

// Seconds to render from the note's start. Each voice gets about six or more of its decay time
// constants, leaving under 0.3 % of the level at the cut. The Bell formula repeats the decay in
// VoiceSample, so change both together.
double VoiceTail(Voice voice, double length) {
    switch (voice) {
    case Voice::Bell: return 6.0 * (0.35 + 0.25 * length);
    case Voice::Square: return length + 0.2;
    case Voice::Brass: return length + 0.5;
    case Voice::Pluck: return 0.8;
    case Voice::Sine: return length + 0.3;
    }
    return length;
}

}  // namespace

void AddNote(Wave& w, double start, double length, double hz, Voice voice, double gain, bool wrap) {
    const size_t n = w.frames();
    const size_t first = size_t(std::lround(start * w.rate));
    const size_t count = size_t(VoiceTail(voice, length) * w.rate);
    Svf brassFilter;
    OnePole squareFilter;
    for (size_t i = 0; i < count; ++i) {
        size_t at = first + i;
        if (at >= n) {
            if (!wrap) break;
            // The modulo lets a tail longer than the whole loop go round more than once.
            at %= n;
        }
        const double t = double(i) / w.rate;
        double v = VoiceSample(voice, t, length, hz, w.rate);
        if (voice == Voice::Brass) {
            // The filter opens with the attack and closes as the note ends.
            const double open = t < length ? 1.0 - std::exp(-t / 0.05) : std::exp(-(t - length) / 0.1);
            // A 220 Hz note sweeps the cutoff from 330 Hz up towards 2090 Hz.
            brassFilter.Run(v, hz * (1.5 + 8.0 * open), 0.9, w.rate);
            v = brassFilter.lp;
        } else if (voice == Voice::Square) {
            // Takes the fizz off the top harmonics.
            v = squareFilter.Low(v, std::min(6000.0, hz * 8.0), w.rate);
        }
        w.s[at * size_t(w.channels)] += float(v * gain);
    }
}

void Echo(Wave& w, double delaySeconds, double feedback, double mix) {
    const size_t d = size_t(delaySeconds * w.rate);
    std::vector<float> line(w.s.size(), 0.0f);
    for (size_t i = 0; i < w.s.size(); ++i) {
        const float delayed = i >= d ? line[i - d] : 0.0f;
        // The line must take the dry sample before the next statement adds the echo to it. With
        // feedback 0.4 and mix 0.5 the repeats come at 0.5, 0.2 and 0.08; feedback must stay below
        // 1 for them to die away.
        line[i] = w.s[i] + float(feedback) * delayed;
        w.s[i] += float(mix) * delayed;
    }
}

void Reverb(Wave& w, double mix, double size) {
    // Delays in samples at 44100 Hz, rescaled below to the wave's rate and size; at 22050 Hz the
    // first becomes 558. Every scaled length must come to at least 1, as the buffers are indexed
    // modulo it.
    static const int kCombs[4] = {1116, 1188, 1277, 1356};
    static const int kAllPasses[2] = {556, 441};
    std::vector<float> wet(w.s.size(), 0.0f);
    for (int c : kCombs) {
        const size_t len = size_t(c * size * w.rate / 44100.0);
        std::vector<float> buf(len, 0.0f);
        float damp = 0.0f;
        size_t pos = 0;
        for (size_t i = 0; i < w.s.size(); ++i) {
            const float out = buf[pos];
            damp = out * 0.6f + damp * 0.4f;
            // The fed-back signal is smoothed first, so high frequencies fade sooner than low
            // ones, and the factor 0.8 makes the ring decay.
            buf[pos] = w.s[i] + damp * 0.8f;
            wet[i] += out * 0.25f;
            pos = (pos + 1) % len;
        }
    }
    for (int a : kAllPasses) {
        const size_t len = size_t(a * size * w.rate / 44100.0);
        std::vector<float> buf(len, 0.0f);
        size_t pos = 0;
        for (size_t i = 0; i < wet.size(); ++i) {
            const float b = buf[pos];
            const float x = wet[i];
            buf[pos] = x + b * 0.5f;
            // Rewrites wet in place, so the second stage works on the first one's output, while
            // the combs above each read the dry sound.
            wet[i] = b - x;
            pos = (pos + 1) % len;
        }
    }
    for (size_t i = 0; i < w.s.size(); ++i) w.s[i] += float(mix) * wet[i];
}
