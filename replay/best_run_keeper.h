// Keeps the replay of every new best: each flight run is recorded from its
// first frame (its start state, then the game keys of each frame), and when
// the run's end makes it the best of its slot, its replay is written to the
// slot's file in replays/.
#pragma once

#include <cstdint>

#include "game/game.h"

// After every frame of the frame loop, before a change of screen takes up
// newer records; sceneOfFrame is the scene the frame ran.
void KeepBestRuns(Game& g, int32_t sceneOfFrame);

// The run being recorded: a number that changes with each new run, and the
// frames of it finished so far. False while no run is recorded.
bool RecordedRun(uint32_t& run, uint32_t& framesDone);
