// What the player can set for the window game (pause menu, settings file,
// command line). None of it changes the game: its rules, its 700 x 550
// picture, its record file and its traces stay the same whatever is set.
#pragma once

enum class Language { Japanese = 0, English = 1 };

struct PlayerSettings {
    int volumePercent = 100;  // 0..100 in steps of 10, the master volume
    bool muted = false;
    bool music = true;
    int windowScale = 0;  // 0: fit the window as it is; 1..4: 700 x 550 times that
    bool fullscreen = false;
    bool wholeNumberScaling = false;  // only whole-number scales, bars around
    Language language = Language::Japanese;
};

// Puts settings into force: volume, mute and music in the mixer, the window
// size, fullscreen and scaling in the window, the language of the texts.
void KitApplySettings(const PlayerSettings& settings);
const PlayerSettings& KitCurrentSettings();
// Called after the player changed a setting in the window (pause menu, F11,
// Alt+Enter), so the shell can keep it.
using SettingsChanged = void (*)(const PlayerSettings& settings, void* context);
void KitOnSettingsChanged(SettingsChanged callback, void* context);

// The language the kit prints the game's texts in.
void KitSetLanguage(Language language);
Language KitLanguage();
