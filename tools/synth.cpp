#include "tools/synth.h"

#include <algorithm>
#include <cmath>

Wave::Wave(int rate_, double seconds, int channels_)
    : rate(rate_), channels(channels_), s(size_t(std::lround(seconds * rate_)) * size_t(channels_), 0.0f) {}

namespace {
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
        double c = std::max(-1.0, std::min(1.0, double(v)));
        Put16(b, uint16_t(int16_t(std::lround(c * 32767.0))));
    }
    return b;
}

void Normalize(Wave& w, float peak) {
    float m = 0.0f;
    for (float v : w.s) m = std::max(m, std::fabs(v));
    if (m <= 0.0f) return;
    const float k = peak / m;
    for (float& v : w.s) v *= k;
}

void FadeEnds(Wave& w, double inSeconds, double outSeconds) {
    const size_t n = w.frames();
    const size_t fin = std::min(n, size_t(inSeconds * w.rate));
    const size_t fout = std::min(n, size_t(outSeconds * w.rate));
    for (size_t i = 0; i < n; ++i) {
        float k = 1.0f;
        if (i < fin) k = float(i) / float(fin);
        if (n - 1 - i < fout) k = std::min(k, float(n - 1 - i) / float(fout));
        for (int c = 0; c < w.channels; ++c) w.s[i * size_t(w.channels) + size_t(c)] *= k;
    }
}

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
