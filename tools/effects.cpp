// The game's sound effects, each synthesised from oscillators and noise.
#include <cmath>

#include "tools/assets.h"
#include "tools/synth.h"

namespace {

std::string Beep(double hz, double seconds) {
    Wave w(kSoundRate, seconds);
    Phase ph;
    for (size_t i = 0; i < w.frames(); ++i) {
        double t = double(i) / w.rate;
        w.s[i] = float(SquareWave(ph.Step(hz, w.rate), hz / w.rate) * AttackDecay(t, 0.005, seconds / 3));
    }
    Normalize(w, 0.5f);
    FadeEnds(w, 0.002, 0.01);
    return WavBytes(w);
}

}  // namespace

std::string MakeShoot() { return Beep(1200, 0.2); }
std::string MakeHit() { return Beep(120, 0.4); }
std::string MakeCountBeep() { return Beep(880, 0.2); }
std::string MakeGo() { return Beep(1760, 0.6); }
std::string MakeAlarm() { return Beep(660, 0.5); }
std::string MakeCheck() { return Beep(1320, 0.4); }
std::string MakeClear() { return Beep(523, 1.0); }
std::string MakeRecordJingle() { return Beep(1047, 1.0); }
std::string MakeEngineStart() { return Beep(80, 2.0); }
std::string MakeEngineLoop() {
    Wave w(kEngineRate, 2.0);
    for (size_t i = 0; i < w.frames(); ++i) {
        double t = double(i) / w.rate;
        w.s[i] = float(0.4 * std::sin(kTwoPi * 80 * t) + 0.2 * std::sin(kTwoPi * 160 * t));
    }
    return WavBytes(w);
}
std::string MakeGameStart() { return Beep(988, 0.5); }
std::string MakeSelectUp() { return Beep(990, 0.08); }
std::string MakeSelectDown() { return Beep(660, 0.08); }
std::string MakeRefuse() { return Beep(110, 0.2); }
std::string MakeMdUp() { return Beep(1320, 0.1); }
std::string MakeMdDown() { return Beep(880, 0.1); }
std::string MakeRepair() { return Beep(784, 0.6); }
std::string MakeReturn() { return Beep(440, 0.3); }
std::string MakeStartJingle() { return Beep(659, 1.6); }
std::string MakeGraphUp() { return Beep(1500, 0.05); }
std::string MakeGraphDown() { return Beep(1200, 0.05); }
std::string MakeGraphOpen() { return Beep(600, 0.4); }
std::string MakeBestChime() { return Beep(2093, 0.5); }
