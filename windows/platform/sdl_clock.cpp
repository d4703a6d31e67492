// The frame clock on Windows: QueryPerformanceCounter for the time, and a
// high-resolution waitable timer for the frame's wait, which wakes within
// a fraction of a millisecond where Sleep would wait out the system's tick
// (15.6 ms unless someone shortened it). Where that timer is missing
// (before Windows 10 1803) a plain waitable timer serves, with the tick
// shortened to 1 ms by timeBeginPeriod.
#include "kit/backends/sdl/sdl_clock.h"

#include <windows.h>

#include <ctime>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

constexpr int64_t kNanosPerTick = 100;  // a waitable timer's unit

HANDLE FrameTimer() {
    static const HANDLE timer = [] {
        HANDLE t = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
        if (!t) {
            timeBeginPeriod(1);
            t = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
        }
        return t;
    }();
    return timer;
}

}  // namespace

int64_t MonotonicNanos() {
    static const int64_t frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return int64_t(f.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const int64_t seconds = now.QuadPart / frequency, rest = now.QuadPart % frequency;
    return seconds * kNanosPerSecond + rest * kNanosPerSecond / frequency;
}

void SleepNanos(int64_t ns) {
    if (ns <= 0) return;
    const HANDLE timer = FrameTimer();
    LARGE_INTEGER due;
    due.QuadPart = -(ns + kNanosPerTick - 1) / kNanosPerTick;  // negative: relative
    if (timer && SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE))
        WaitForSingleObject(timer, INFINITE);
    else
        Sleep(DWORD((ns + 999999) / 1000000));
}

void SleepUntilNanos(int64_t when) { SleepNanos(when - MonotonicNanos()); }

DateTime LocalDateTimeNow() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return DateTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

uint64_t ClockSeed() {
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    return (uint64_t(now.dwHighDateTime) << 32 | now.dwLowDateTime) ^ uint64_t(MonotonicNanos());
}
