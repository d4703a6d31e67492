// Building blocks for the game's synthesised sounds: oscillators, noise,
// envelopes, filters and a 16-bit PCM WAV writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/canvas.h"

constexpr double kTwoPi = 6.283185307179586;

struct Wave {
    int rate = 44100;
    int channels = 1;
    std::vector<float> s;  // interleaved

    Wave() = default;
    Wave(int rate_, double seconds, int channels_ = 1);
    size_t frames() const { return s.size() / size_t(channels); }
    double seconds() const { return double(frames()) / rate; }
};

// 16-bit PCM RIFF/WAVE bytes; samples are clipped to [-1, 1].
std::string WavBytes(const Wave& w);

// Scales so that the largest magnitude is peak.
void Normalize(Wave& w, float peak);
// Loudness as heard: the largest RMS over 50 ms windows, in dBFS.
double LoudestWindowDb(const Wave& w);
// Scales to the given loudness, but never beyond peakCap.
void NormalizeLoudness(Wave& w, double targetDb, float peakCap);
// Takes out DC and sub-audible rumble (a 20 Hz high-pass). With loop, the
// filter runs around the sound twice so its end still joins its start.
void RemoveDc(Wave& w, bool loop);
// Short linear fades at both ends, so a one-shot starts and stops silent.
void FadeEnds(Wave& w, double inSeconds, double outSeconds);

// Band-limited oscillators driven by a phase in cycles (0..1).
double PolyBlep(double t, double dt);
double SawWave(double phase, double dt);
double SquareWave(double phase, double dt, double duty = 0.5);
double TriangleWave(double phase);

// A phase accumulator.
struct Phase {
    double p = 0.0;
    // Advances by hz at rate; returns the phase before the step.
    double Step(double hz, int rate) {
        double now = p;
        p += hz / rate;
        p -= double(int64_t(p));
        return now;
    }
};

// Exponential attack/decay envelope value at time t (seconds).
double AttackDecay(double t, double attack, double decay);

// Topology-preserving state-variable filter (per-sample cutoff allowed).
struct Svf {
    double ic1 = 0.0, ic2 = 0.0;
    double lp = 0.0, bp = 0.0, hp = 0.0;
    void Run(double x, double cutoffHz, double q, int rate);
};

// One-pole low-pass.
struct OnePole {
    double y = 0.0;
    double Low(double x, double cutoffHz, int rate);
    double High(double x, double cutoffHz, int rate) { return x - Low(x, cutoffHz, rate); }
};

double NoteHz(double midi);
double SoftClip(double x);

// Instruments for notes of fixed pitch.
enum class Voice {
    Bell,    // FM bell: bright strike, long ring
    Square,  // chip lead: square wave, slight vibrato
    Brass,   // saw through a filter that opens and closes
    Pluck,   // bright pulse that dulls quickly
    Sine,    // pure tone with a soft attack
};

// Adds one note starting at start seconds. With wrap, samples past the end
// continue from the beginning (for loops).
void AddNote(Wave& w, double start, double length, double hz, Voice voice, double gain, bool wrap = false);

// A feedback echo (mono).
void Echo(Wave& w, double delaySeconds, double feedback, double mix);
// A small room (mono): Schroeder combs and all-passes.
void Reverb(Wave& w, double mix, double size = 1.0);

// A deterministic white-noise source.
struct Noise {
    Rng rng;
    explicit Noise(uint32_t seed) : rng(seed) {}
    double Next() { return rng.Signed(); }
};
