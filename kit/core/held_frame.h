// Holding the game while the window is inactive or the pause menu is open.
#pragma once

// Holds the game while the window is inactive or the pause key was pressed;
// non-zero when the player quit or closed the window. Called from
// PumpMessages.
int KitHoldIfNeeded();
// Opens "How to play" at the next frame, closing into the game: the first
// start of the window game.
void KitShowHowToPlayAtStart();
// Whether quitting now would lose a run in progress: Quit in the pause menu
// and a close request (the window's close button, Ctrl+Q) then ask first.
// Told by the shell every frame.
void KitSetRunAtStake(bool atStake);
// A close request came: true when it became the quit question (shown at
// the next hold) rather than a close.
bool KitAskBeforeClosing();
// Ends a hold at once when it returns true (an end signal), as a close does.
using EndAsked = bool (*)();
void KitOnEndAsked(EndAsked asked);
// Forgets the keys seen and the menu's place (at KitEnd).
void HoldReset();
