// The player's settings as numbers: what the volume setting means to the mixer.
#include "kit/desktop/player_settings.h"

#include <cmath>
#include <limits>

namespace {

// Amplitude follows the percentage to the power 1.5, 30 dB per decade:
// 10 % is -30 dB, 50 % is -9 dB, 100 % is 0 dB. Each step of the setting
// is then heard as a step of about the same size, and 10 % is quiet but
// still heard (a square law put it at -40 dB, nearly silent).
constexpr double kVolumeCurveExponent = 1.5;

}  // namespace

double MasterGainFor(const PlayerSettings& s) {
    if (s.muted || s.volumePercent <= 0) return 0.0;
    if (s.volumePercent >= kMaxVolume) return 1.0;  // exactly: the game's own mix
    return std::pow(s.volumePercent / double(kMaxVolume), kVolumeCurveExponent);
}

double MasterDecibelsFor(int volumePercent) {
    PlayerSettings s;
    s.volumePercent = volumePercent;
    const double gain = MasterGainFor(s);
    return gain > 0 ? 20 * std::log10(gain) : -std::numeric_limits<double>::infinity();
}
