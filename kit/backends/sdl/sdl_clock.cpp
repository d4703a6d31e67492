/*
 * Reads the system clocks as nanoseconds or a calendar date, and sleeps for a span or to a
 * deadline, going back to sleep when a signal interrupts.
 */
#include "kit/backends/sdl/sdl_clock.h"

#include <cerrno>
#include <ctime>

int64_t MonotonicNanos() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * kNanosPerSecond + ts.tv_nsec;
}

void SleepNanos(int64_t ns) {
    if (ns <= 0) return;
    timespec ts{time_t(ns / kNanosPerSecond), long(ns % kNanosPerSecond)};
    // An interrupted nanosleep writes the time left into ts, so the retry sleeps only the rest.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

void SleepUntilNanos(int64_t when) {
    const timespec ts{time_t(when / kNanosPerSecond), long(when % kNanosPerSecond)};
    // The deadline is absolute, so a retry reuses it unchanged; the error is returned, not set in
    // errno.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

DateTime LocalDateTimeNow() {
    const time_t now = time(nullptr);
    tm t{};
    localtime_r(&now, &t);
    return DateTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

uint64_t ClockSeed() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return (uint64_t(ts.tv_sec) * uint64_t(kNanosPerSecond) + uint64_t(ts.tv_nsec)) ^ uint64_t(MonotonicNanos());
}
