// The end of a run: the R and M retirements with their animation, the crash
// that comes to rest, the records of the run and the reset of the run state.
#include <cmath>

#include "flight/steps.h"
#include "records/record_keeping.h"

namespace {

constexpr double kRestKmh = 0.009;
constexpr double kRetireSlowdown = 0.81;
constexpr double kRetirePhaseEnd = 0.5;
constexpr double kRetireFall = 2.0;
constexpr double kReleaseOffHidden = -1000.0;
constexpr double kRestartFrameCount = 120.0;  // the countdown begins next frame, no banner

enum RetireKind { kNotRetiring = 0, kRetiringRestart = 1, kRetiringToMenu = 2 };

bool Retiring(const FlightState& f) { return f.retireState == kRetiringRestart || f.retireState == kRetiringToMenu; }

void StartRetirement(Game& g, RetireKind kind) {
    g.flight.retireState = kind;
    for (LaserBall& b : g.balls) b.active = 0;  // the trails stay and fade out
    g.flight.retireOffset = g.shell.screenWidth;
}

bool RetireImageGone(const Game& g) { return g.flight.retireOffset < -g.shell.screenWidth; }

void ResetCommon(Game& g) {
    FlightState& f = g.flight;
    const double restLine = g.shell.screenHeight - 200;
    f.countdownValue = 3;
    f.countdownTicks = 0;
    f.countdownFade = 0.0;
    f.sceneFade = 0.0;
    f.courseY = 0.0;
    f.flightDistance = 0.0;
    f.crashed = 0;
    f.damage = 0;
    f.emitterX = 0.0;
    f.emitterY = 0.0;
    f.emitterBaseY = 0.0;
    for (LaserBall& b : g.balls) b.active = 0;
    f.markerY = restLine;
    f.markerMetres = 0.0;
    f.pitY = restLine;
    f.dashY = restLine;
    f.recordJinglePlayed = 0;
    f.stillFrames = 0;
    f.oneSideFrames = 0;
    f.recordsSaved = 0;
    f.newBest = 0;
    f.resultFade = 0.0;
    g.select.bestSumValid = 0;
}

// Everything but the return from the result also stops the retirement and
// the craft, and hides the release marker.
void ResetRetirementAndCraft(FlightState& f) {
    f.retireState = kNotRetiring;
    f.retirePhase = 0;
    f.retireOffset = 0.0;
    f.retireVelocity = 0.0;
    f.craftSpeed = 0.0;
    f.releaseOffset = kReleaseOffHidden;
}

void LeaveToModeSelect(Game& g) {
    g.flight.frameCount = 0.0;
    g.shell.Scene = SceneModeSelect;
    g.select.startRequested = 0;
    g.select.selectPresence = 0.0;
    g.select.enterGuard = 1;  // RETURN must be released before the next start
    g.flight.actionRoll = 0;
}

}  // namespace

void ResetRun(Game& g, ResetVariant variant) {
    FlightState& f = g.flight;
    if (variant == Restart) f.playCounted = 0;
    ResetCommon(g);
    switch (variant) {
        case Restart:
        case RetireRestart:
            ResetRetirementAndCraft(f);
            f.frameCount = kRestartFrameCount;
            break;
        case RetireToMenu:
            ResetRetirementAndCraft(f);
            LeaveToModeSelect(g);
            break;
        case ReturnFromResult:
            LeaveToModeSelect(g);
            break;
    }
    PlaySound(g.assets.seReturn, PLAY_ONCE, 1);
}

void RecordRetirement(Game& g, int slot) {
    AppendHistory(g.records, slot, 0.0);
    // Adds nothing, but turns a damaged total of -0 into 0 (and quiets a
    // signalling NaN) as every retirement always has: the saved bytes stay.
    g.records.totalDistance += 0.0;
    SaveRecords(g.records, g.shell.recordFileName);
}

void RecordNormalEnd(Game& g, int slot, double metres) {
    AppendHistory(g.records, slot, metres);
    if (UpdateBest(g.records, slot, metres)) g.flight.newBest = 1;
    g.records.totalDistance += metres;
    SaveRecords(g.records, g.shell.recordFileName);
}

void RetireKeyStep(Game& g) {
    FlightState& f = g.flight;
    const bool flying = Flying(f);
    if (IsKeyDown(KEY_R) && AfterGo(f)) {
        if (SpeedKmh(f) > kRestKmh) {
            if (flying) StartRetirement(g, kRetiringRestart);
        } else if (f.crashed == 1 && f.recordsSaved == 1) {
            ResetRun(g, Restart);
        }
    }
    // After R, so R wins when both are held.
    if (IsKeyDown(KEY_M) && AfterGo(f) && SpeedKmh(f) > kRestKmh && Flying(f)) StartRetirement(g, kRetiringToMenu);
}

void RetireAnimationStep(Game& g) {
    FlightState& f = g.flight;
    if (!Retiring(f)) return;
    // A crash cancels the retirement; the image still moves this frame.
    if (f.crashed == 1) f.retireState = kNotRetiring;
    if (f.retirePhase == 0) {
        f.retireOffset *= kRetireSlowdown;
        if (f.retireOffset <= kRetirePhaseEnd) f.retirePhase = 1;
    } else {
        f.retireVelocity -= kRetireFall;
        f.retireOffset += f.retireVelocity;
    }
}

void RetireRestartCompletionStep(Game& g) {
    if (g.flight.retireState != kRetiringRestart || !RetireImageGone(g)) return;
    const int slot = CurrentSlot(g);
    ResetRun(g, RetireRestart);
    RecordRetirement(g, slot);
    g.flight.playCounted = 0;  // the restarted run is the next play
}

void RetireImageStep(Game& g) {
    const FlightState& f = g.flight;
    const ShellState& s = g.shell;
    if (!Retiring(f)) return;
    SetBlendMode(BLEND_ADD, Trunc((1 - std::fabs(f.retireOffset) / s.screenWidth) * 255));
    DrawImageRotated(Trunc(s.screenWidth / 2 + f.retireOffset), Trunc(s.screenHeight / 2), 1.0, 0.0,
                     g.assets.imgRetire, 1, 0);
}

void RetireMenuCompletionStep(Game& g) {
    if (g.flight.retireState != kRetiringToMenu || !RetireImageGone(g)) return;
    const int slot = CurrentSlot(g);  // before the reset clears actionRoll
    ResetRun(g, RetireToMenu);
    RecordRetirement(g, slot);
}

void ResultStateStep(Game& g) {
    FlightState& f = g.flight;
    if (f.crashed != 1 || !(SpeedKmh(f) < kRestKmh)) return;
    f.stillFrames = 0;
    f.oneSideFrames = 0;
    f.releaseOffset = kReleaseOffHidden;
    if (f.recordsSaved == 0) {
        PlaySound(g.assets.seClear, PLAY_ONCE, 1);
        RecordNormalEnd(g, CurrentSlot(g), MetresFlown(f));
        f.recordsSaved = 1;
    }
    ResultOverlayStep(g);
}
