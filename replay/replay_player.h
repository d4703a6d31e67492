// A replay played on a game state of its own: the recorded run's start
// state and keys drive the flight frame exactly as the frame loop ran it,
// while the game's own state, records, keys and random numbers stay as
// they are.
#pragma once

#include "replay/replay_format.h"

struct ReplayPlayer {
    Game game;  // the replay's copy: flight, pools and in-memory records
    const Replay* replay = nullptr;
    KitKeySource keys{};
    uint64_t randomState = 0;
    uint32_t frame = 0;  // frames played
    size_t run = 0;      // the key run of the next frame
    uint32_t runPlayed = 0;
    size_t wheel = 0;
    // Set in the frame whose records got the run's end.
    bool ended = false;
    uint32_t endFrame = 0;
    double reached = 0;
};

// Sets the player to the replay's first frame; host gives what every run
// shares (screen, assets, fonts, the MD table). The replay must outlive
// the playing.
void ReplayPlayerStart(ReplayPlayer& p, const Replay& replay, const Game& host);
// Plays the next frame, drawn, heard and traced unless unseen or silent.
// False when every frame has been played.
bool ReplayPlayerFrame(ReplayPlayer& p, bool unseen, bool silent);

// Whether the run ended as the file says, in its last frame and at its
// distance (a crashed run as the slot's new best).
bool ReplayMatches(const ReplayPlayer& p);
