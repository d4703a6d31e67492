// Start-up, the frame loop and the screenshot step.
#pragma once

#include "game/game.h"

// Hands the kit what it shows of the game without knowing it: the texts
// with their English forms, the Latin faces that draw them, the music
// folder. StartUp does it first; a test that uses the kit's texts or fonts
// without starting the game calls it itself.
void GiveKitTheGame();
// Starts the kit, opens the window, loads every asset and font, gives every
// field its start value, loads the records and starts the music.
void StartUp(Game& g);
// One iteration of the frame loop. False when the loop ends (window closed
// or a failing present or clear).
bool RunFrame(Game& g);
// Runs frames until the loop ends.
void FrameLoop(Game& g);
void ScreenshotStep(Game& g);
