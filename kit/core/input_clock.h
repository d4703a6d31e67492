// The game's keys, wheel and clock (kit.h), read through the backend (zero
// while the kit is not started), and its random numbers, the same sequence
// on every machine for the backend's seed.
#pragma once

#include <cstdint>

// Starts the random numbers afresh from the backend's seed (at KitInit).
void KitSeedRandom(uint64_t seed);
