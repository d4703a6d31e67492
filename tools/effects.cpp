// The game's sound effects, each synthesised from oscillators, noise and
// filters. Each sound's level is set by its category, measured as the
// loudest 50 ms, so that the mix sits near -20 LUFS in the menus and -16
// LUFS in flight with the music still heard: alerts loudest, jingles,
// chimes and the hits (at the hardest levels they come one on another) a
// step under, menu blips soft, graph ticks faint. No effect peaks above
// -3 dBFS at the volume the game plays it with.
#include <algorithm>
#include <cmath>

#include "tools/assets.h"
#include "tools/synth.h"

namespace {

// Loudness targets (dBFS over the loudest 50 ms); the music's is near -20.
constexpr double kLoud = -11.0;
constexpr double kMedium = -14.0;
constexpr double kSoft = -17.0;
constexpr double kFaint = -20.0;
// The engine loop's peak: about -19 LUFS at top speed, under the flight's
// effects. At rest the game plays it 48 dB lower.
constexpr float kEnginePeak = 0.40f;
// -3.3 dBFS: a single effect at full volume keeps 3 dB of headroom.
constexpr float kPeakCap = 0.68f;

// Renders fn(t) for the given length at the effects' rate.
template <class Fn>
Wave Render(double seconds, Fn fn) {
    Wave w(kSoundRate, seconds);
    for (size_t i = 0; i < w.frames(); ++i) w.s[i] = float(fn(double(i) / kSoundRate));
    return w;
}

std::string Finish(Wave w, double loudnessDb, float peakCap = kPeakCap) {
    RemoveDc(w, false);
    NormalizeLoudness(w, loudnessDb, peakCap);
    FadeEnds(w, 0.001, 0.03);
    return WavBytes(w);
}

// An exponential glide from a to b with time constant tau.
double Glide(double t, double a, double b, double tau) { return b + (a - b) * std::exp(-t / tau); }

// A short menu blip: two chip notes in quick succession.
std::string TwoNoteBlip(double firstMidi, double secondMidi) {
    Wave w(kSoundRate, 0.16);
    AddNote(w, 0.0, 0.035, NoteHz(firstMidi), Voice::Square, 1.0);
    AddNote(w, 0.04, 0.05, NoteHz(secondMidi), Voice::Square, 1.0);
    AddNote(w, 0.04, 0.05, NoteHz(secondMidi + 12), Voice::Sine, 0.25);
    return Finish(w, kSoft);
}

// A sweep of a pure tone with a faint octave, for the MD changes.
std::string Sweep(double fromHz, double toHz) {
    Phase a, b;
    Wave w = Render(0.18, [&](double t) {
        double k = std::min(1.0, t / 0.1);
        double hz = fromHz * std::pow(toHz / fromHz, k * (2.0 - k));
        double env = AttackDecay(t, 0.004, 0.06);
        return (std::sin(kTwoPi * a.Step(hz, kSoundRate)) + 0.3 * TriangleWave(b.Step(hz * 2.0, kSoundRate))) * env;
    });
    return Finish(w, kSoft);
}

// A graph tick: a tiny pitched click.
std::string Tick(double fromHz, double toHz) {
    Phase ph;
    Wave w = Render(0.07, [&](double t) {
        double hz = Glide(t, fromHz, toHz, 0.01);
        return std::sin(kTwoPi * ph.Step(hz, kSoundRate)) * AttackDecay(t, 0.0008, 0.018);
    });
    return Finish(w, kFaint);
}

}  // namespace

// The emitter fires: a falling "pew" with a bite at the start and an echo.
std::string MakeShoot() {
    Phase ph, sub;
    Svf filter;
    Noise noise(0x5B007u);
    Wave w = Render(0.36, [&](double t) {
        double hz = Glide(t, 2400.0, 260.0, 0.04);
        double p = ph.Step(hz, kSoundRate);
        double v = 0.6 * SquareWave(p, hz / kSoundRate, 0.3) + 0.4 * SawWave(p, hz / kSoundRate);
        v += 0.5 * std::sin(kTwoPi * sub.Step(hz * 0.5, kSoundRate));
        filter.Run(v, Glide(t, 9000.0, 900.0, 0.07), 1.4, kSoundRate);
        double click = noise.Next() * std::exp(-t / 0.004);
        return SoftClip(2.5 * (filter.lp * AttackDecay(t, 0.001, 0.07) + 0.2 * click));
    });
    Echo(w, 0.075, 0.3, 0.35);
    // Loud at the source: the game turns it down with the emitter's distance.
    return Finish(w, kLoud - 1.0);
}

// A laser ball strikes: a thump, a crunch of noise and a short electric
// crackle, driven into saturation.
std::string MakeHit() {
    Phase thump, buzz;
    Svf crunch;
    Noise noise(0x417u);
    Wave w = Render(0.6, [&](double t) {
        double body = std::sin(kTwoPi * thump.Step(Glide(t, 190.0, 42.0, 0.035), kSoundRate)) * AttackDecay(t, 0.001, 0.16);
        crunch.Run(noise.Next(), Glide(t, 7000.0, 250.0, 0.06), 0.8, kSoundRate);
        double grit = crunch.lp * AttackDecay(t, 0.0005, 0.09) * 1.6;
        double zap = SquareWave(buzz.Step(Glide(t, 140.0, 60.0, 0.1), kSoundRate), 100.0 / kSoundRate) *
                     AttackDecay(t, 0.001, 0.05) * 0.35;
        return SoftClip(2.2 * (body + grit + zap));
    });
    // Under the other impacts: at the hardest levels the hits come one on
    // another and carry the whole mix.
    return Finish(w, kLoud - 6.0);
}

// The countdown beep: a clean high tone with a little edge.
std::string MakeCountBeep() {
    Wave w(kSoundRate, 0.32);
    AddNote(w, 0.0, 0.13, NoteHz(81), Voice::Sine, 1.0);   // A5
    AddNote(w, 0.0, 0.13, NoteHz(81), Voice::Square, 0.35);
    AddNote(w, 0.0, 0.13, NoteHz(93), Voice::Sine, 0.15);
    return Finish(w, kMedium);
}

// GO: the beep an octave up, held, over a rising rush of air.
std::string MakeGo() {
    Wave w(kSoundRate, 1.0);
    AddNote(w, 0.0, 0.42, NoteHz(93), Voice::Sine, 1.0);  // A6
    AddNote(w, 0.0, 0.42, NoteHz(93), Voice::Square, 0.3);
    AddNote(w, 0.0, 0.42, NoteHz(81), Voice::Sine, 0.45);
    AddNote(w, 0.0, 0.42, NoteHz(88), Voice::Sine, 0.25);  // E6, a fifth
    Svf band;
    Noise noise(0x60u);
    for (size_t i = 0; i < w.frames(); ++i) {
        double t = double(i) / kSoundRate;
        band.Run(noise.Next(), 400.0 * std::pow(15.0, std::min(1.0, t / 0.6)), 2.0, kSoundRate);
        w.s[i] += float(band.bp * 0.5 * std::sin(3.14159265 * std::min(1.0, t / 0.95)));
    }
    Reverb(w, 0.25);
    return Finish(w, kLoud);
}

// The speed-limit alarm: a two-tone klaxon with a fast warble. The game
// starts it in three frames running, so up to three copies sound a frame
// apart; tones on multiples of 60 Hz keep those copies in step.
std::string MakeAlarm() {
    Phase ph;
    Svf filter;
    const double split = 0.25, end = 0.56;
    Wave w = Render(end, [&](double t) {
        double hz = t < split ? 960.0 : 720.0;
        double warble = 1.0 + 0.01 * std::sin(kTwoPi * 30.0 * t);
        double p = ph.Step(hz * warble, kSoundRate);
        double v = SquareWave(p, hz / kSoundRate, 0.5) * 0.7 + SawWave(p, hz / kSoundRate) * 0.3;
        filter.Run(v, 3800.0, 0.8, kSoundRate);
        double gate = std::min({1.0, t / 0.012, std::fabs(t - split) / 0.006, (end - 0.02 - t) / 0.04});
        return filter.lp * std::max(0.0, gate);
    });
    // Three copies in step add up to three times one copy's peak.
    return Finish(w, kMedium - 4.0, kPeakCap / 3.0f);
}

// A checkpoint chime: two bright bell strikes a fourth apart.
std::string MakeCheck() {
    Wave w(kSoundRate, 0.9);
    AddNote(w, 0.0, 0.1, NoteHz(83), Voice::Bell, 0.8);  // B5
    AddNote(w, 0.07, 0.2, NoteHz(88), Voice::Bell, 1.0);  // E6
    AddNote(w, 0.07, 0.2, NoteHz(100), Voice::Sine, 0.12);
    Reverb(w, 0.2);
    return Finish(w, kMedium);
}

// The run has come to rest: a calm rising arpeggio over a held chord.
std::string MakeClear() {
    Wave w(kSoundRate, 2.0);
    const double arp[5] = {72, 76, 79, 84, 88};  // C5 E5 G5 C6 E6
    for (int i = 0; i < 5; ++i) AddNote(w, 0.1 * i, 0.3, NoteHz(arp[i]), Voice::Bell, 0.7);
    for (double m : {60.0, 64.0, 67.0, 72.0}) AddNote(w, 0.0, 1.1, NoteHz(m), Voice::Brass, 0.22);
    Reverb(w, 0.35, 1.3);
    return Finish(w, kMedium);
}

// A new record: a quick fanfare run up to a held, shimmering chord.
std::string MakeRecordJingle() {
    Wave w(kSoundRate, 1.8);
    const double run[6] = {67, 72, 76, 79, 84, 88};  // G5 C6 E6 G6 C7 E7
    for (int i = 0; i < 6; ++i) AddNote(w, 0.055 * i, 0.05, NoteHz(run[i]), Voice::Square, 0.7);
    const double chord[4] = {72, 76, 79, 84};
    for (double m : chord) {
        AddNote(w, 0.36, 0.6, NoteHz(m), Voice::Brass, 0.35);
        AddNote(w, 0.36, 0.5, NoteHz(m + 12), Voice::Square, 0.18);
    }
    AddNote(w, 0.36, 0.3, NoteHz(96), Voice::Bell, 0.4);
    Reverb(w, 0.3);
    return Finish(w, kLoud);
}

// The engine is started: a starter motor cranks, the engine catches with a
// bang and spools up to a roar with a rising turbine whine.
std::string MakeEngineStart() {
    Phase crank, rumble, whine, whine2;
    Svf rumbleFilter, air;
    Noise noise(0xE57u);
    const double catchAt = 0.55;
    Wave w = Render(2.3, [&](double t) {
        double v = 0.0;
        if (t < catchAt + 0.05) {
            // Cranking: a motor chugging about 12 times a second.
            double chug = 0.5 + 0.5 * std::sin(kTwoPi * 12.0 * t);
            double motor = SawWave(crank.Step(70.0 + 40.0 * t, kSoundRate), 90.0 / kSoundRate);
            v += motor * chug * chug * 0.45 * std::min(1.0, t / 0.05) * std::min(1.0, (catchAt + 0.05 - t) / 0.05);
        }
        if (t >= catchAt) {
            double u = t - catchAt;
            double spool = 1.0 - std::exp(-u / 0.45);
            double fade = std::min(1.0, (2.3 - t) / 0.5);
            double hz = 38.0 + 62.0 * spool;
            rumbleFilter.Run(SawWave(rumble.Step(hz, kSoundRate), hz / kSoundRate), 250.0 + 700.0 * spool, 1.2, kSoundRate);
            double roar = rumbleFilter.lp * (0.5 + 0.4 * spool);
            double whineHz = 300.0 + 1250.0 * spool;
            double tone = std::sin(kTwoPi * whine.Step(whineHz, kSoundRate)) * 0.16 +
                          std::sin(kTwoPi * whine2.Step(whineHz * 1.5, kSoundRate)) * 0.07;
            air.Run(noise.Next(), 300.0 + 2500.0 * spool, 0.7, kSoundRate);
            double bang = noise.Next() * std::exp(-u / 0.03) * 0.8 + std::sin(kTwoPi * 55.0 * u) * std::exp(-u / 0.1);
            v += (roar + tone * spool + air.bp * 0.35 * spool) * std::min(1.0, u / 0.02) * fade + bang;
        }
        return SoftClip(1.4 * v);
    });
    return Finish(w, kMedium);
}

// The engine loop, at its own rate kEngineRate. Every part repeats a whole
// number of times in the loop's two seconds, so the end runs straight into
// the start: a buzzing hum with a sub-beat, a turbine whine and air.
std::string MakeEngineLoop() {
    constexpr double kLoopSeconds = 2.0;
    constexpr double kHum = 55.0;  // 47.5 Hz at rest .. 72.5 Hz at top speed
    Wave w(kEngineRate, kLoopSeconds);
    const size_t n = w.frames();
    // Air: noise made periodic by filtering the loop twice around.
    Noise noise(0xA1Bu);
    std::vector<double> white(n);
    for (double& v : white) v = noise.Next();
    std::vector<double> air(n);
    Svf band;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < n; ++i) {
            band.Run(white[i], 900.0, 0.6, kEngineRate);
            air[i] = band.bp;
        }
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / kEngineRate;
        double hum = 0.0;
        for (int k = 1; k <= 40; ++k) {
            // A buzzy spectrum leaning on the low harmonics, with a
            // resonance near the 8th like an exhaust.
            double amp = 1.0 / std::pow(k, 1.1) * (1.0 + 0.8 * std::exp(-(k - 8) * (k - 8) / 6.0));
            hum += amp * std::sin(kTwoPi * kHum * k * t + 0.7 * k * k);
        }
        // The cylinder beat at half the hum, and a slow swell.
        double pulse = 1.0 + 0.25 * std::sin(kTwoPi * kHum * 0.5 * t) + 0.08 * std::sin(kTwoPi * 1.5 * t);
        double whinePhase = kTwoPi * 1320.0 * t + 2.5 * std::sin(kTwoPi * 3.0 * t);
        double whine = std::sin(whinePhase) * 0.045 + std::sin(whinePhase * 1.5) * 0.02;
        w.s[i] = float(0.22 * hum * pulse + whine + 0.6 * air[i]);
    }
    Normalize(w, kEnginePeak);
    return WavBytes(w);
}

// A run is chosen: an upward swoosh into a bright major chord.
std::string MakeGameStart() {
    Phase ph;
    Svf filter;
    Wave w = Render(1.2, [&](double t) {
        if (t > 0.16) return 0.0;
        double hz = 300.0 * std::pow(6.0, t / 0.16);
        filter.Run(SawWave(ph.Step(hz, kSoundRate), hz / kSoundRate), hz * 4.0, 1.0, kSoundRate);
        return filter.lp * 0.5 * std::min(1.0, t / 0.01) * std::min(1.0, (0.16 - t) / 0.02);
    });
    for (double m : {69.0, 73.0, 76.0, 81.0}) {  // A major
        AddNote(w, 0.15, 0.28, NoteHz(m), Voice::Brass, 0.4);
        AddNote(w, 0.15, 0.2, NoteHz(m + 12), Voice::Square, 0.12);
    }
    Reverb(w, 0.3);
    return Finish(w, kMedium);
}

// Menu cursor: a rising blip for moving down the list, a falling one up.
std::string MakeSelectUp() { return TwoNoteBlip(84, 91); }
std::string MakeSelectDown() { return TwoNoteBlip(91, 84); }

// Refused: a low, detuned buzz, twice.
std::string MakeRefuse() {
    Phase a, b;
    Svf filter;
    Wave w = Render(0.24, [&](double t) {
        double gate = (t < 0.085 || (t > 0.12 && t < 0.205)) ? 1.0 : 0.0;
        double v = SquareWave(a.Step(110.0, kSoundRate), 110.0 / kSoundRate) +
                   SawWave(b.Step(116.5, kSoundRate), 116.5 / kSoundRate);
        filter.Run(v * gate, 2200.0, 0.7, kSoundRate);
        return filter.lp;
    });
    return Finish(w, kMedium - 1.5);
}

// MD raised or lowered: a short sweep up or down.
std::string MakeMdUp() { return Sweep(600.0, 1800.0); }
std::string MakeMdDown() { return Sweep(1800.0, 600.0); }

// Repair: a shimmering run of bells up two octaves over a rising glow.
std::string MakeRepair() {
    Wave w(kSoundRate, 1.4);
    const double run[6] = {72, 76, 79, 84, 88, 91};
    for (int i = 0; i < 6; ++i) {
        AddNote(w, 0.05 * i, 0.1, NoteHz(run[i]), Voice::Bell, 0.55);
        AddNote(w, 0.05 * i + 0.012, 0.1, NoteHz(run[i]) * 1.004, Voice::Bell, 0.3);
    }
    Phase glow, glow2;
    for (size_t i = 0; i < w.frames(); ++i) {
        double t = double(i) / kSoundRate;
        double hz = 261.6 * std::pow(2.0, std::min(1.0, t / 0.5));
        double env = std::sin(3.14159265 * std::min(1.0, t / 0.9));
        w.s[i] += float(0.25 * env * (std::sin(kTwoPi * glow.Step(hz, kSoundRate)) +
                                     std::sin(kTwoPi * glow2.Step(hz * 1.503, kSoundRate))));
    }
    Echo(w, 0.11, 0.35, 0.3);
    Reverb(w, 0.25);
    return Finish(w, kMedium);
}

// Back to the menu: two soft falling notes and a breath of air.
std::string MakeReturn() {
    Wave w(kSoundRate, 0.5);
    AddNote(w, 0.0, 0.06, NoteHz(76), Voice::Square, 0.6);
    AddNote(w, 0.07, 0.12, NoteHz(71), Voice::Square, 0.6);
    AddNote(w, 0.07, 0.12, NoteHz(59), Voice::Sine, 0.5);
    Svf band;
    Noise noise(0x2E7u);
    for (size_t i = 0; i < w.frames(); ++i) {
        double t = double(i) / kSoundRate;
        band.Run(noise.Next(), Glide(t, 5000.0, 600.0, 0.08), 1.5, kSoundRate);
        w.s[i] += float(band.bp * 0.3 * AttackDecay(t, 0.01, 0.07));
    }
    Reverb(w, 0.15);
    return Finish(w, kMedium - 1.5);
}

// The start jingle of a run: a short brass fanfare, D - E - A, that ends
// before the countdown begins two seconds in.
std::string MakeStartJingle() {
    Wave w(kSoundRate, 1.95);
    struct Stab {
        double at, length;
        double notes[4];
    };
    const Stab stabs[4] = {
        {0.00, 0.11, {62, 66, 69, 74}},  // D
        {0.15, 0.11, {62, 66, 69, 74}},
        {0.30, 0.22, {64, 68, 71, 76}},  // E
        {0.60, 0.75, {57, 61, 64, 69}},  // A
    };
    for (const Stab& s : stabs)
        for (double m : s.notes) {
            AddNote(w, s.at, s.length, NoteHz(m), Voice::Brass, 0.3);
            AddNote(w, s.at, s.length, NoteHz(m + 12), Voice::Square, 0.07);
        }
    AddNote(w, 0.6, 0.6, NoteHz(81), Voice::Square, 0.25);
    AddNote(w, 0.6, 0.4, NoteHz(93), Voice::Bell, 0.25);
    AddNote(w, 0.0, 0.1, NoteHz(38), Voice::Sine, 0.2);
    AddNote(w, 0.6, 0.6, NoteHz(45), Voice::Sine, 0.2);
    Reverb(w, 0.3, 1.2);
    FadeEnds(w, 0.0, 0.35);
    return Finish(w, kMedium);
}

// Graph selection moves later or earlier: a tiny tick up or down.
std::string MakeGraphUp() { return Tick(1500.0, 2000.0); }
std::string MakeGraphDown() { return Tick(1300.0, 950.0); }

// The graph opens: a quick pentatonic run up into a soft chime.
std::string MakeGraphOpen() {
    Wave w(kSoundRate, 0.9);
    const double run[7] = {69, 72, 74, 76, 79, 81, 84};
    for (int i = 0; i < 7; ++i) AddNote(w, 0.028 * i, 0.02, NoteHz(run[i]), Voice::Pluck, 0.6);
    AddNote(w, 0.2, 0.2, NoteHz(88), Voice::Bell, 0.5);
    AddNote(w, 0.2, 0.2, NoteHz(76), Voice::Sine, 0.25);
    Echo(w, 0.09, 0.3, 0.3);
    return Finish(w, kMedium - 1.5);
}

// The selected play is the best: a bright, slightly detuned bell pair.
std::string MakeBestChime() {
    Wave w(kSoundRate, 1.0);
    AddNote(w, 0.0, 0.3, NoteHz(96), Voice::Bell, 0.6);   // C7
    AddNote(w, 0.0, 0.3, NoteHz(96) * 1.003, Voice::Bell, 0.4);
    AddNote(w, 0.04, 0.3, NoteHz(103), Voice::Bell, 0.45);  // G7
    AddNote(w, 0.0, 0.25, NoteHz(84), Voice::Sine, 0.3);
    Reverb(w, 0.25);
    return Finish(w, kMedium - 1.5);
}
