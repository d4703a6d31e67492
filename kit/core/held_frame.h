// Holding the game while the window is inactive or the pause menu is open.
#pragma once

// Holds the game while the window is inactive or the pause key was pressed;
// non-zero when the player quit or closed the window. Called from
// PumpMessages.
int KitHoldIfNeeded();
// Opens "How to play" at the next frame, closing into the game: the first
// start of the window game.
void KitShowHowToPlayAtStart();
// Forgets the keys seen and the menu's place (at KitEnd).
void HoldReset();
