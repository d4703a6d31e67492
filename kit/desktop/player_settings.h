// What the player can set for the window game (pause menu, settings file,
// command line). None of it changes the game: its rules, its 700 x 550
// picture, its record file and its traces stay the same whatever is set.
#pragma once

#include "kit/desktop/bindings.h"
#include "kit/desktop/language.h"

// What each setting can be, for the pause menu, the settings file and the
// mixer alike.
constexpr int kMaxVolume = 100;  // percent, the full master volume
constexpr int kVolumeStep = 10;
constexpr int kMaxWindowScale = 4;  // 0 fits the window; 1..4 are whole scales

// The languages by their names in the settings file and on the command line.
struct LanguageName {
    const char* name;
    Language language;
};
constexpr LanguageName kLanguageNames[] = {{"ja", Language::Japanese}, {"en", Language::English}};

// The window's size and place when the game last closed: kept between
// starts, not chosen in the menu. The window's own pixels, without the
// window manager's frame.
struct WindowPlace {
    int width = 0, height = 0;  // 0: none kept yet
    bool placed = false;        // false: centred on the screen
    int x = 0, y = 0;
};

struct PlayerSettings {
    int volumePercent = kMaxVolume;  // 0..kMaxVolume in steps of kVolumeStep, the master volume
    bool muted = false;
    bool music = true;
    int windowScale = 0;  // 0: fit the window as it is; 1..kMaxWindowScale: 700 x 550 times that
    bool fullscreen = false;
    bool wholeNumberScaling = false;  // only whole-number scales, bars around
    WindowPlace window;
    Language language = Language::Japanese;
    // The craft of the mode's best run raced beside the flight, drawn only.
    bool raceYourBest = false;
    Bindings bindings;  // the window's keys and pad for the game's keys
    // Screen-wide flashes and tints held to a change photosensitive players
    // can bear (kit/core/flash_limit.h); off shows the game's own picture.
    bool reduceFlashing = false;
    // Where the player last stood in the mode select: its line and MD
    // column, given back at the next start of the window game. The kit only
    // carries them for the game, which bounds them.
    int modeLine = 0;
    int mdIndex = 0;
};

// The mixer's master gain for the settings (0 silent .. 1 full).
double MasterGainFor(const PlayerSettings& settings);
// The same in decibels (-inf for silence), as the README's table gives it.
double MasterDecibelsFor(int volumePercent);
