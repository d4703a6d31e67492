// The Windows build's stand-in for <sys/prctl.h>: the timer slack the
// Linux game narrows has no Windows counterpart; the frame clock's own
// high-resolution timer (windows/platform/sdl_clock.cpp) wakes on
// time instead.
#pragma once

#define PR_SET_TIMERSLACK 29
inline int prctl(int, unsigned long, unsigned long, unsigned long, unsigned long) { return 0; }
