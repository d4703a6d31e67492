// RIFF WAVE files read into sounds for the mixer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/sound/mixer.h"

// 8- and 16-bit PCM WAV, mono or stereo. False, with out untouched, for a
// missing, truncated or malformed file.
bool LoadWav(const char* path, SoundData& out);
// The same for a WAV image already in memory.
bool ParseWav(const uint8_t* bytes, size_t size, SoundData& out);
// LoadWav for the game's own sounds: refused, with a one-line note, from
// its header alone when it lasts more than a game sound may (60 s).
bool LoadGameSound(const char* path, SoundData& out);
