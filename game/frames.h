// The game's frame procedures, one per screen, that the frame loop chooses
// from by the scene. The screens and the flight define them; the shell's
// frame loop calls them.
#pragma once

#include "game/game.h"

void TitleFrame(Game& g);
void ModeSelectFrame(Game& g);
void DistanceGraphFrame(Game& g);
void FlightFrame(Game& g);
// Top of every frame: the run's damage limit and the level that grows with
// the distance.
void TopOfFrameUpdate(Game& g);
