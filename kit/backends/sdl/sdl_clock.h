// The window backend's clock: monotonic time for the game's clock and the
// frame pacing, sleeps that do not burn a core, the local date and a seed.
#pragma once

#include <cstdint>

#include "kit/kit.h"

constexpr int64_t kNanosPerSecond = 1000000000;
constexpr int64_t kNanosPerMicro = 1000;

int64_t MonotonicNanos();
void SleepNanos(int64_t ns);
void SleepUntilNanos(int64_t when);
DateTime LocalDateTimeNow();
// Differs from run to run: the wall clock mixed with the monotonic one.
uint64_t ClockSeed();
