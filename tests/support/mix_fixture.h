// Mixes a replay of the real game (in this process, without drawing) into a
// WAV through the headless audio capture and measures it: the whole mix, the
// music alone and the effects alone, and how hard the limiter worked.
#pragma once

#include <string>

#include "tools/loudness.h"

// Which sounds are heard in a mix.
enum class Stem { All, MusicOnly, EffectsOnly };

struct ReplayMix {
    bool ok = false;
    LoudnessFigures figures;
    double limitedShare = 0;  // of the output frames, those the limiter cut by more than 3 dB
};

// The keys file of tests/mix/ (its name without folder and ".keys") run for
// frames frames with seed 1 in a fresh working folder.
ReplayMix MixReplay(const std::string& name, long frames, Stem stem = Stem::All);
