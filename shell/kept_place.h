// The player's place in the mode select (its line and MD column), kept in
// the settings file by the window game so the next start opens where the
// last one left off. Recordings and headless runs start from the game's
// own place, so a keys file replays the same anywhere.
#pragma once

#include "game/game.h"

// After StartUp: the kept place, within the list's bounds.
void RestoreGamePlace(Game& g);
// After each frame: keeps the place once the player has left the mode
// select with it (or at the end, with leaving set), so moving the cursor
// does not write the file at every step.
void KeepGamePlace(const Game& g, bool leaving = false);
