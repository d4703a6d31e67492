// The ways the program runs: the window game, the window game with its
// keys recorded for a replay, the headless run, and replay files watched
// or verified.
#pragma once

#include "shell/command_line.h"
#include "game/game.h"

// Each returns the process exit code.
int RunWindow(Game& g, const CommandLine& cl);
int RunRecording(Game& g, const CommandLine& cl);
int RunHeadless(Game& g, const CommandLine& cl);
// --replay FILE, in the window or headless; neither claims nor writes the
// records.
int RunReplay(Game& g, const CommandLine& cl);
// --verify FILE: 0 when the replay reaches the distance in the file.
int RunVerify(Game& g, const CommandLine& cl);
