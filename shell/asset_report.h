// Pictures and sounds that could not be loaded at start-up are said: one
// line each on standard error, and one short notice in the window. The game
// plays on without them.
#pragma once

#include "game/game.h"

// After StartUp has loaded the asset tables into g.assets. The count of
// assets missing.
int ReportMissingAssets(const Game& g);
