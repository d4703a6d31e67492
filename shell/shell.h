// Start-up, the frame loop and the screenshot step.
#pragma once

#include "shell/game.h"

// Starts the kit, opens the window, loads every asset and font, gives every
// field its start value, loads the records and starts the music.
void StartUp(Game& g);
// One iteration of the frame loop. False when the loop ends (window closed
// or a failing present or clear).
bool RunFrame(Game& g);
// Runs frames until the loop ends.
void FrameLoop(Game& g);
void ScreenshotStep(Game& g);
// Saves the record image to the record file.
bool SaveRecords(Game& g);

// The screens, one frame each.
void TitleFrame(Game& g);
void ModeSelectFrame(Game& g);
void DistanceGraphFrame(Game& g);
void FlightFrame(Game& g);
// Top of every frame: the run's damage limit and the level that grows with
// the distance.
void TopOfFrameUpdate(Game& g);
