// A start-up refusal (records in use or unreadable, no home folder, no game
// data) said where the player sees it: always on standard error, and in the
// window game also in a message box, as a game started from the desktop
// menu has no terminal to show the line.
#pragma once

// Set once the run mode is known: the window game's refusals show in a box;
// headless runs and --where stay text only.
void ShowRefusalsInABox(bool on);
// Prints the line ("torvel: ..." without the newline) and, when boxes are
// on, shows it in one and waits until the player closes it.
void TellRefusal(const char* line);
