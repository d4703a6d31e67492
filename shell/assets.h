// The asset and font tables: what the game loads at start-up, in order.
#pragma once

#include "game/game.h"

struct ImageEntry {
    const char* path;
    int32_t Assets::*handle;
};

struct SoundEntry {
    const char* path;
    int32_t Assets::*handle;
};

struct FontEntry {
    int entry;
    const char* face;
    int size;
    int thickness;
    int type;
};

// The sounds under this folder are music, which the player's music setting
// switches on and off.
constexpr const char* kMusicFolder = "data/bgm/";

extern const ImageEntry kImageTable[12];
// Entry 0 is the background music, loaded and started before the others.
extern const SoundEntry kSoundTable[24];
extern const FontEntry kFontTable[12];
