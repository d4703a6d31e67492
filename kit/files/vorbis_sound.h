// Ogg Vorbis sounds, for a game data folder packed small (the page's): a
// sound named X.wav that is not there is read from X.ogg beside it.
#pragma once

#include <string>

#include "kit/sound/mixer.h"

// X.ogg for X.wav; "" for a name that is not a .wav.
std::string VorbisSibling(const char* wavPath);
// Decodes an Ogg Vorbis file of at most maxSeconds; false, with out
// untouched, for a missing, malformed or too long one (said in one line).
bool LoadVorbis(const char* path, double maxSeconds, SoundData& out);
