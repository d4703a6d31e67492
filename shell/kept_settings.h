// Which player settings a start puts in force. The window game keeps them
// in the settings file; a headless run ignores that file, so its traces do
// not depend on who runs it.
#pragma once

#include "shell/command_line.h"

// Window game: the settings file's settings (with --lang over the language
// for this start), put in force before the kit starts; every change the
// player then makes in the window is saved back to the file.
void UseKeptSettings(const CommandLine& cl);
// Tells what was wrong with the settings file, once the window game has
// started (a game that cannot start says only why); at a first start (no
// settings file yet) opens "How to play", whose closing saves the file.
void TellKeptSettingsNote();
// Headless run: the defaults, with only what the command line asks for.
void UseHeadlessSettings(const CommandLine& cl);
