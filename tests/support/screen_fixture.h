// Setting up the screens around the runs for the screen tests.
#pragma once

#include "tests/support/game_fixture.h"

// Puts the game on the mode select screen as a screen entering it does.
inline void EnterModeSelect(GameRun& run, int cursor = 0, int md = 0) {
    Game& g = run.game();
    g.shell.Scene = SceneModeSelect;
    g.select.selectPresence = 0;
    g.select.modeCursor = cursor;
    g.select.mdIndex = md;
}
