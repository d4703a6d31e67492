// "Reduce flashing": the game's flashes over the whole picture (the
// screenshot's white flash, the red of a hit) held so low that no change
// they make reaches a flash as WCAG 2.3.1 counts one, however often they
// come. White added at 12 of 255 changes the relative luminance of any
// pixel whose darker state is below 0.8 by less than 0.1 (the steepest
// case, 0.906 to 0.953 in sRGB, is 0.8 to 0.89), and red added at 12 moves
// a pixel's linear red by less than the 20/320 of a red flash; tools/
// flashes.cpp measures it on a replay.
#include "kit/core/settings_in_force.h"
#include "kit/kit.h"

namespace {

constexpr int kFlashStrengthCap = 12;

}  // namespace

int LimitFlash(int strength) {
    if (!KitCurrentSettings().reduceFlashing || strength <= kFlashStrengthCap) return strength;
    return kFlashStrengthCap;
}
