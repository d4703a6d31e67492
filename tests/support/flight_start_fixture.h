// Setting up flight runs for the flight tests: the state the mode select
// screen leaves when it starts a run, and the state a restart leaves.
#pragma once

#include <cstdint>
#include <cstring>

#include "game/game.h"

struct PlaySetting {
    int mdIndex = 0;
    int actionRoll = 0;
    int levelFixed = 0;
    double level = 1;
};

// What the mode select sets when its start fade ends.
inline void EnterFlight(Game& g, const PlaySetting& s = {}) {
    g.select.mdIndex = s.mdIndex;
    g.flight.actionRoll = s.actionRoll;
    g.flight.levelFixed = s.levelFixed;
    g.flight.level = s.level;
    g.shell.Scene = SceneFlight;
    g.flight.frameCount = 0;
    g.flight.playCounted = 0;
}

// What a restart (R after a crash or a retirement) leaves: the common run
// reset plus the restart's own values.
inline void SetRestartState(Game& g) {
    FlightState& f = g.flight;
    f.playCounted = 0;
    f.countdownValue = 3;
    f.countdownTicks = 0;
    f.countdownFade = 0;
    f.sceneFade = 0;
    f.courseY = 0;
    f.flightDistance = 0;
    f.crashed = 0;
    f.damage = 0;
    f.emitterX = f.emitterY = f.emitterBaseY = 0;
    std::memset(g.balls, 0, sizeof g.balls);
    f.markerY = f.pitY = f.dashY = g.shell.screenHeight - 200;
    f.markerMetres = 0;
    f.recordJinglePlayed = 0;
    f.stillFrames = 0;
    f.oneSideFrames = 0;
    f.recordsSaved = 0;
    f.newBest = 0;
    f.resultFade = 0;
    f.retireState = 0;
    f.retirePhase = 0;
    f.retireOffset = 0;
    f.retireVelocity = 0;
    f.craftSpeed = 0;
    f.releaseOffset = -1000.0;
    f.frameCount = 120;
}

// Keeps the emitter from firing, for tests about something else: the
// cool-down cannot run down within any test.
inline void HoldFire(Game& g) { g.flight.fireCooldown = INT32_MAX; }
