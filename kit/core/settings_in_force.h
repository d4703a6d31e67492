// The player's settings and language put into force in the kit: volume,
// mute and music in the mixer, size, fullscreen and scaling in the window,
// the language of the texts and of the window's caption. The settings
// themselves and their limits are plain data (kit/desktop/player_settings.h).
#pragma once

#include <string>

#include "kit/desktop/language.h"
#include "kit/desktop/player_settings.h"

// Puts settings into force: volume, mute and music in the mixer, the window
// size, fullscreen and scaling in the window, the language of the texts.
void KitApplySettings(const PlayerSettings& settings);
const PlayerSettings& KitCurrentSettings();
// Called after the player changed a setting in the window (pause menu, F11,
// Alt+Enter), so the shell can keep it.
using SettingsChanged = void (*)(const PlayerSettings& settings, void* context);
void KitOnSettingsChanged(SettingsChanged callback, void* context);
// For the window's own controls (pause menu, fullscreen keys): applies the
// changed settings and tells the shell, which keeps them.
void KitSettingsChangedInWindow(const PlayerSettings& settings);
// The window's size and place as it closes: kept with the settings (the
// shell saves them for the next start) without putting anything in force.
void KitKeepWindowPlace(const WindowPlace& place);

// Puts the player's volume, mute and music setting into the mixer (after
// KitInit and after each sound is loaded, so the music obeys from its start).
// A change of the volume made in the window plays a short tone at the new
// level.
void KitApplySoundSettings();
// While the game is held (pause menu, inactive window) its sounds stand
// still and the music plays on, softer; false lets them go on.
void KitHoldSounds(bool held);
// The player's place in the game's mode select, kept with the settings
// (the shell is told, and saves it, only when it changed). The window game
// only: a headless run never calls it.
void KitKeepGamePlace(int modeLine, int mdIndex);
// Puts a language in force: the texts, the fonts' Latin twins (their
// atlases made at once where the kit draws) and the window's caption.
void KitSetLanguage(Language language);
// Hands the kit the game's texts and caption (see LanguageSetTexts) and
// shows the caption in the language in force.
void KitSetTexts(const TextPair* printed, size_t count, const TextPair& caption);
// Shows the caption in the language in force in the window's configuration,
// and in the open window when it changed there.
void KitShowCaption();

// Sounds whose path starts with this folder are music, which the music
// setting switches. Given at start-up, before the sounds are loaded;
// until then no sound is music.
void KitSetMusicFolder(const char* folder);
// Whether the sound loaded from path (as the game named it) is music.
bool KitIsMusic(const std::string& path);
