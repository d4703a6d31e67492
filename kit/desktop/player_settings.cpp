// The player's settings as numbers: what the volume setting means to the mixer.
#include "kit/desktop/player_settings.h"

// A volume setting heard as even steps: amplitude follows the square of
// the percentage (50 % is about -12 dB), as listeners judge loudness.
double MasterGainFor(const PlayerSettings& s) {
    if (s.muted || s.volumePercent <= 0) return 0.0;
    const double p = s.volumePercent >= kMaxVolume ? 1.0 : s.volumePercent / double(kMaxVolume);
    return p * p;
}
