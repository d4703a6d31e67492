// Watching replays: in the window from the mode select (Tab plays the
// chosen slot's best run, with pause, 1x to 8x, restart and leave), a file
// given on the command line, and headless, frame for frame as it was run.
#pragma once

#include "game/game.h"
#include "replay/replay_format.h"

// The window game's replay key; never in a headless run or a recording,
// whose keys files could not replay it.
void AllowReplayWatching(bool allowed);
// The end of the mode select frame: the key's hint in the footer, and Tab.
void ReplayKeyStep(Game& g);
// The frame of SceneReplay.
void ReplayWatchFrame(Game& g);

// torvel --replay FILE: watches the replay from the first frame; with
// controls, leaving ends the watching, else it ends after the last frame.
void WatchReplayNow(Game& g, const Replay& replay, bool controls);
// False once a replay watched by WatchReplayNow has ended.
bool WatchingReplay();
// The player of the replay being watched (for tests and --verify).
const struct ReplayPlayer& WatchedReplay();
// Whether g is the game state of a replay rather than the game's own.
bool IsReplayState(const Game& g);
