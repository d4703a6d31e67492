// "Race your best", a window setting (off by default, always off headless):
// the craft of the slot's best run drawn translucent where it was in the
// same frame of its run. The best run is replayed unseen and unheard beside
// the flight; it changes nothing of the game.
#pragma once

#include "game/game.h"

// In the flight frame, before the craft is drawn.
void RaceYourBestStep(Game& g);
