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
// The end of every frame: the white of a screenshot fading out (held low
// when the player asks for less flashing).
inline void ScreenshotFlashStep(ShellState& s) {
    s.screenshotFlash *= 0.9;
    SetBlendMode(BLEND_ADD, LimitFlash(Trunc(s.screenshotFlash)));
    DrawRect(0, 0, kScreenWidth, kScreenHeight, MakeColor(255, 255, 255), 1);
}
