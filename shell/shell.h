// Start-up, the frame loop and the screenshot step.
#pragma once

#include "game/game.h"

// Starts the kit, opens the window, loads every asset and font, gives every
// field its start value, loads the records and starts the music.
void StartUp(Game& g);
// One iteration of the frame loop. False when the loop ends (window closed
// or a failing present or clear).
bool RunFrame(Game& g);
// Runs frames until the loop ends.
void FrameLoop(Game& g);
void ScreenshotStep(Game& g);
