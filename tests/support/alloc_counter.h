// Counts heap allocations made by the whole test program, so a test can
// prove that a stretch of frames allocates nothing.
#pragma once

#include <cstdint>

uint64_t AllocationCount();
