// The background track: a 16-bar loop of driving synth music in A minor at
// 128 beats per minute (drums, an octave bass, an arpeggio, pads and a lead).
// Every sound is written around the loop (a tail that runs past the end
// continues at the start) and the echo runs around it twice, so the loop's
// end joins its start as if it went on playing.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/assets.h"
#include "tools/synth.h"

namespace {

// A sixteenth note of a whole number of samples keeps every note on the grid.
constexpr int kStep = 5168;  // 44100 * 60 / (128 * 4), rounded
constexpr int kStepsPerBar = 16;
constexpr int kBars = 16;
constexpr size_t kLoopFrames = size_t(kStep) * kStepsPerBar * kBars;  // just over 30 s
constexpr float kMusicPeak = 0.25f;  // under the effects, near -21 LUFS

using Bus = std::vector<float>;

// Chords per bar: root (MIDI) and the three chord tones above it.
struct Chord {
    int root;
    int tones[3];
};
const Chord kAm{45, {57, 60, 64}}, kF{41, {53, 57, 60}}, kC{48, {55, 60, 64}}, kG{43, {55, 59, 62}},
    kEm{40, {55, 59, 64}}, kE{40, {56, 59, 64}};
const Chord kChords[kBars] = {kAm, kF, kC, kG, kAm, kF, kC, kG, kF, kG, kEm, kAm, kF, kG, kAm, kE};

struct Note {
    int bar, step, length, midi;
};

// The lead: two phrases, the second climbing higher before turning home.
const Note kLead[] = {
    {4, 0, 3, 76},  {4, 4, 3, 81},   {4, 8, 2, 84},   {4, 10, 2, 83},  {4, 12, 4, 81},
    {5, 0, 6, 81},  {5, 6, 2, 79},   {5, 8, 4, 77},   {5, 12, 4, 76},
    {6, 0, 3, 79},  {6, 3, 3, 76},   {6, 6, 2, 72},   {6, 8, 4, 74},   {6, 12, 4, 76},
    {7, 0, 6, 74},  {7, 6, 2, 71},   {7, 8, 4, 74},   {7, 12, 4, 79},
    {12, 0, 3, 81}, {12, 3, 3, 84},  {12, 6, 6, 88},  {12, 12, 4, 86},
    {13, 0, 3, 86}, {13, 3, 3, 83},  {13, 6, 6, 79},  {13, 12, 4, 83},
    {14, 0, 4, 84}, {14, 4, 4, 83},  {14, 8, 8, 81},
    {15, 0, 4, 80}, {15, 4, 4, 83},  {15, 8, 4, 88},  {15, 12, 2, 86}, {15, 14, 2, 83},
};

// A slower brass line over the middle bars.
const Note kHorns[] = {
    {8, 0, 8, 69},  {8, 8, 8, 72},  {9, 0, 8, 71},  {9, 8, 8, 74},
    {10, 0, 8, 71}, {10, 8, 8, 67}, {11, 0, 16, 69},
};

size_t StepStart(int bar, int step) { return (size_t(bar) * kStepsPerBar + size_t(step)) * kStep; }

// Adds fn(t) for `seconds` from frame `at`, wrapping around the loop.
template <class Fn>
void Write(Bus& bus, size_t at, double seconds, Fn fn) {
    const size_t count = size_t(seconds * kSoundRate);
    for (size_t i = 0; i < count; ++i) bus[(at + i) % bus.size()] += float(fn(double(i) / kSoundRate));
}

// ---- Drums ---------------------------------------------------------------

void Kick(Bus& bus, size_t at, uint32_t seed) {
    Phase ph;
    Noise click(seed);
    Write(bus, at, 0.4, [&](double t) {
        double hz = 48.0 + 120.0 * std::exp(-t / 0.028);
        double body = std::sin(kTwoPi * ph.Step(hz, kSoundRate)) * AttackDecay(t, 0.0008, 0.2);
        return 0.7 * (SoftClip(1.6 * body) + click.Next() * std::exp(-t / 0.0015) * 0.4);
    });
}

void Snare(Bus& bus, size_t at, double gain, uint32_t seed) {
    Phase ph;
    Noise noise(seed);
    Svf band;
    Write(bus, at, 0.35, [&](double t) {
        band.Run(noise.Next(), 2200.0, 0.7, kSoundRate);
        // A clap: three quick bursts, then the tail.
        double flam = t < 0.03 ? (std::fmod(t, 0.01) < 0.004 ? 1.0 : 0.35) : 1.0;
        double rattle = (band.bp * 1.3 + band.hp * 0.2) * AttackDecay(t, 0.0008, 0.11) * flam;
        double tone = std::sin(kTwoPi * ph.Step(185.0, kSoundRate)) * AttackDecay(t, 0.001, 0.045);
        return gain * (rattle + 0.6 * tone);
    });
}

void Hat(Bus& bus, size_t at, double gain, double decay, uint32_t seed) {
    Noise noise(seed);
    OnePole low, air;
    Write(bus, at, decay * 7.0, [&](double t) {
        double x = air.Low(low.High(noise.Next(), 7000.0, kSoundRate), 13000.0, kSoundRate);
        return 0.6 * gain * x * AttackDecay(t, 0.0005, decay);
    });
}

void Crash(Bus& bus, size_t at, double gain, uint32_t seed) {
    Noise noise(seed);
    OnePole low, air;
    Svf ring;
    Write(bus, at, 2.4, [&](double t) {
        double x = air.Low(low.High(noise.Next(), 4500.0, kSoundRate), 12000.0, kSoundRate);
        ring.Run(x, 6500.0, 3.0, kSoundRate);
        return gain * (x * 0.8 + ring.bp * 0.5) * AttackDecay(t, 0.001, 0.45);
    });
}

void Drums(Bus& bus) {
    uint32_t seed = 1;
    for (int bar = 0; bar < kBars; ++bar) {
        const bool fill = bar == kBars - 1 || bar == 7;
        for (int beat = 0; beat < 4; ++beat) Kick(bus, StepStart(bar, beat * 4), seed++);
        Snare(bus, StepStart(bar, 4), 1.6, seed++);
        Snare(bus, StepStart(bar, 12), 1.6, seed++);
        for (int step = 0; step < kStepsPerBar; ++step) {
            const bool offBeat = step % 4 == 2;
            if (step == 14 && bar % 2 == 1)
                Hat(bus, StepStart(bar, step), 1.0, 0.09, seed++);
            else
                Hat(bus, StepStart(bar, step), offBeat ? 1.3 : 0.55, offBeat ? 0.03 : 0.015, seed++);
        }
        if (fill)  // a snare run into the next phrase
            for (int step = 13; step < kStepsPerBar; ++step) Snare(bus, StepStart(bar, step), 0.5 + 0.3 * (step - 12), seed++);
    }
    Crash(bus, StepStart(0, 0), 0.8, seed++);
    Crash(bus, StepStart(8, 0), 0.8, seed++);
}

// ---- Pitched parts -------------------------------------------------------

// The bass: sixteenths on the root with an octave jump on the off-beats,
// a saw through a resonant filter that snaps shut on every note.
void Bass(Bus& bus) {
    for (int bar = 0; bar < kBars; ++bar)
        for (int step = 0; step < kStepsPerBar; ++step) {
            const int midi = kChords[bar].root + (step % 4 == 2 ? 12 : 0);
            const double hz = NoteHz(midi);
            const double length = 0.85 * kStep / kSoundRate;
            Phase a, b;
            Svf filter;
            Write(bus, StepStart(bar, step), length + 0.02, [&](double t) {
                double v = SawWave(a.Step(hz, kSoundRate), hz / kSoundRate) +
                           0.5 * SquareWave(b.Step(hz * 0.5, kSoundRate), hz * 0.5 / kSoundRate);
                filter.Run(v, 180.0 + 1600.0 * std::exp(-t / 0.05), 1.8, kSoundRate);
                double env = std::min(1.0, t / 0.002) * std::min(1.0, std::max(0.0, (length + 0.02 - t) / 0.02));
                return 0.29 * filter.lp * env;
            });
        }
}

// The arpeggio: chord tones up and down in sixteenths, an octave higher
// in the second half of each phrase.
void Arpeggio(Bus& bus) {
    const int order[8] = {0, 1, 2, 3, 2, 1, 0, 1};
    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& c = kChords[bar];
        const int notes[4] = {c.tones[0] + 12, c.tones[1] + 12, c.tones[2] + 12, c.tones[0] + 24};
        const int lift = (bar % 8) >= 4 ? 12 : 0;
        for (int step = 0; step < kStepsPerBar; ++step) {
            const double hz = NoteHz(notes[order[step % 8]] + lift - 12);
            const double accent = step % 4 == 0 ? 1.0 : 0.7;
            Phase ph;
            Svf filter;
            Write(bus, StepStart(bar, step), 0.3, [&](double t) {
                double duty = 0.25 + 0.15 * std::sin(kTwoPi * 0.5 * (t + bar * 2.0));
                double v = SquareWave(ph.Step(hz, kSoundRate), hz / kSoundRate, duty);
                filter.Run(v, 900.0 + 5000.0 * std::exp(-t / 0.04), 1.2, kSoundRate);
                return 0.18 * accent * filter.lp * AttackDecay(t, 0.002, 0.07);
            });
        }
    }
}

// Pads: soft, detuned saws holding each bar's chord.
void Pads(Bus& bus) {
    const double length = double(kStep) * kStepsPerBar / kSoundRate;
    for (int bar = 0; bar < kBars; ++bar)
        for (int tone : kChords[bar].tones) {
            const double hz = NoteHz(tone);
            Phase a, b, c;
            Svf filter;
            Write(bus, StepStart(bar, 0), length + 0.4, [&](double t) {
                double v = SawWave(a.Step(hz * 0.997, kSoundRate), hz / kSoundRate) +
                           SawWave(b.Step(hz * 1.004, kSoundRate), hz / kSoundRate) +
                           0.5 * SawWave(c.Step(hz * 2.001, kSoundRate), 2 * hz / kSoundRate);
                filter.Run(v, 1400.0, 0.7, kSoundRate);
                double env = std::min(1.0, t / 0.25) * (t < length ? 1.0 : std::exp(-(t - length) / 0.12));
                return 0.06 * filter.lp * env;
            });
        }
}

void Melody(Bus& bus, const Note* notes, size_t count, Voice voice, double gain) {
    Wave w;
    w.s.assign(kLoopFrames, 0.0f);
    for (size_t i = 0; i < count; ++i) {
        const Note& n = notes[i];
        AddNote(w, double(StepStart(n.bar, n.step)) / kSoundRate, 0.92 * n.length * kStep / kSoundRate,
                NoteHz(n.midi), voice, gain, true);
    }
    for (size_t i = 0; i < kLoopFrames; ++i) bus[i] += w.s[i];
}

// An echo that runs around the loop twice, so the repeats of the last bars
// fall into the first ones.
void LoopEcho(Bus& bus, size_t delay, float feedback, float mix) {
    Bus line(bus.size(), 0.0f), out(bus.size(), 0.0f);
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < bus.size(); ++i) {
            const float delayed = line[(i + bus.size() - delay) % bus.size()];
            line[i] = bus[i] + feedback * delayed;
            out[i] = bus[i] + mix * delayed;
        }
    bus.swap(out);
}

// Pumping: everything but the drums dips under each kick.
void Duck(Bus& bus) {
    for (size_t i = 0; i < bus.size(); ++i) {
        const double sinceKick = double(i % (size_t(kStep) * 4)) / kSoundRate;
        bus[i] *= float(1.0 - 0.55 * std::exp(-sinceKick / 0.08));
    }
}

}  // namespace

std::string MakeMusic() {
    Bus drums(kLoopFrames, 0.0f), music(kLoopFrames, 0.0f), arp(kLoopFrames, 0.0f);
    Drums(drums);
    Bass(music);
    Pads(music);
    Melody(music, kLead, sizeof kLead / sizeof kLead[0], Voice::Square, 0.38);
    Melody(music, kHorns, sizeof kHorns / sizeof kHorns[0], Voice::Brass, 0.32);
    Arpeggio(arp);
    LoopEcho(arp, size_t(kStep) * 3, 0.35f, 0.45f);
    for (size_t i = 0; i < kLoopFrames; ++i) music[i] += arp[i];
    Duck(music);
    Wave w;
    w.rate = kSoundRate;
    w.channels = 1;
    w.s.resize(kLoopFrames);
    for (size_t i = 0; i < kLoopFrames; ++i) w.s[i] = float(SoftClip(0.9 * (drums[i] + music[i])));
    RemoveDc(w, true);
    Normalize(w, kMusicPeak);
    return WavBytes(w);
}
