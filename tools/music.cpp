// The background track.
#include <cmath>

#include "tools/assets.h"
#include "tools/synth.h"

std::string MakeMusic() {
    Wave w(kSoundRate, 30.0);
    for (size_t i = 0; i < w.frames(); ++i) {
        double t = double(i) / w.rate;
        w.s[i] = float(0.2 * std::sin(kTwoPi * 110 * t) * (0.5 + 0.5 * std::cos(kTwoPi * 2 * t)));
    }
    return WavBytes(w);
}
