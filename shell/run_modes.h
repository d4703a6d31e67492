// The three ways the program runs: the window game, the window game with
// its keys recorded for a replay, and the headless run.
#pragma once

#include "shell/command_line.h"
#include "game/game.h"

// Each returns the process exit code.
int RunWindow(Game& g, const CommandLine& cl);
int RunRecording(Game& g, const CommandLine& cl);
int RunHeadless(Game& g, const CommandLine& cl);
