// RIFF WAVE files read into sounds for the mixer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "kit/sound/mixer.h"

// 8- and 16-bit PCM WAV, mono or stereo. False, with out untouched, for a
// missing, truncated or malformed file.
bool LoadWav(const char* path, SoundData& out);
// The same for a WAV image already in memory.
bool ParseWav(const uint8_t* bytes, size_t size, SoundData& out);
// LoadWav for the game's own sounds: refused, with a one-line note, from
// its header alone when it lasts more than a game sound may (60 s).
bool LoadGameSound(const char* path, SoundData& out);
// What a sound file holds, from its headers.
struct GameSoundShape {
    int channels = 0;
    int rate = 0;
};
// Whether LoadGameSound takes the file, judged from its chunk headers alone
// (no sample is read, so a start can check every sound and decode them
// later); its shape in shape when not null. Says nothing: a refused file is
// then loaded by LoadGameSound, which says why.
bool CheckGameSound(const char* path, GameSoundShape* shape);
// A game sound left in its file and read a block at a time as it plays
// (the music, which would otherwise hold megabytes from the start); null
// where CheckGameSound refuses the file. A read that fails later (the file
// cut short since) is said once and heard as silence.
std::unique_ptr<SampleStream> OpenGameSoundStream(const char* path);
