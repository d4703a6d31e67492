// The three kinds of play, as the flight, the mode select and the graph
// name and colour them.
#pragma once

#include "game/flight_state.h"
#include "kit/kit.h"

enum PlayMode { ModeRollPlay, ModeActionRoll, ModeDifLevel };

// The mode of the flight's play setting: a fixed level wins over action roll.
inline PlayMode PlayModeOf(const FlightState& f) {
    if (f.levelFixed == 1) return ModeDifLevel;
    if (f.actionRoll == 1) return ModeActionRoll;
    return ModeRollPlay;
}

// Each mode's colour wherever it is shown: RollPlay green, ActionRoll
// yellow, a DIF level cyan.
inline unsigned ModeColour(PlayMode mode) {
    if (mode == ModeDifLevel) return MakeColor(0, 255, 255);
    if (mode == ModeActionRoll) return MakeColor(255, 255, 0);
    return MakeColor(0, 255, 0);
}
