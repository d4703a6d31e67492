// The player's settings kept between starts of the window game: a small INI
// file in the user's config folder, read with libinih and written
// atomically (a temporary file beside it, renamed over it), so a crash
// while saving never leaves half a file. libinih only reads; the writing
// is ours, a handful of fixed lines.
//
//   [sound]
//   volume = 100          0..100 in steps of 10
//   mute = no
//   music = yes
//   [window]
//   scale = fit           fit, or 1..4 times 700 x 550
//   fullscreen = no
//   whole_number_scaling = no
//   size = 700 x 550      the window's size and place when the game last
//   place = 610, 265      closed (auto: none kept yet)
//   reduce_flashing = no  screen-wide flashes and tints held low
//   [game]
//   language = ja         ja or en
//   mode_line = 0         the mode select's line: 0 RollPlay, 1 ActionRoll,
//                         2..11 DIF Lv.1..10 (window game only)
//   md_column = 0         its MD: 0..3 for 100, 30, 10, 1
//   [keys]                game keys bound otherwise than by default:
//   LEFT = Left, A        up to two SDL scancode names each
//   [pad]
//   LEFT = dpleft, -leftx up to two controller buttons or axis directions
#pragma once

#include <cstddef>
#include <string>

#include "kit/desktop/player_settings.h"

// settings.ini in the game's config folder (home_folder.h); "" when there
// is none.
std::string SettingsFilePath();

// Reads settings from INI text of size bytes (no terminator needed; a NUL
// inside makes it damaged). Returns false for damaged text, and out is then
// all defaults; a bad or unknown line only gives that key its default. note
// is one line about what was wrong ("" when nothing was). [keys] and [pad]
// are read with names (a game key with an unknown name, or bound to what
// another game key holds, keeps its defaults); without names they are
// skipped and the bindings are the defaults.
bool ParseSettings(const char* text, size_t size, PlayerSettings& out, std::string& note,
                   const InputNames* names = nullptr);

// The file's text for the settings, every key written; with names, also
// the bindings that differ from the defaults.
std::string FormatSettings(const PlayerSettings& settings, const InputNames* names = nullptr);

// The settings in the file at path, or the defaults when it is missing,
// unreadable or damaged; never fails. The bindings are read with the
// window layer's names (CurrentInputNames), and saved with them. note as
// for ParseSettings, also for a missing or unreadable file.
PlayerSettings LoadSettingsFile(const std::string& path, std::string& note);

// Writes the file atomically, making its folder when there is none. On
// failure the old file is left as it was, no temporary file stays, and note
// says why.
bool SaveSettingsFile(const std::string& path, const PlayerSettings& settings, std::string& note);
