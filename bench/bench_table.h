// One row of the benchmark table: a figure with its goal and their ratio,
// turned so that a ratio of 1 or less meets the goal whichever way the goal
// points. Rows without a goal are there to explain the others.
#pragma once

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <vector>

enum class Goal { AtMost, AtLeast };

inline void BenchRow(const char* figure, double value, const char* unit, double goal, Goal way) {
    const double ratio = way == Goal::AtMost ? value / goal : goal / value;
    std::printf("  %-46s %10.3f %-4s  goal %s %9.3f  ratio %5.2f  %s\n", figure, value, unit,
                way == Goal::AtMost ? "<=" : ">=", goal, ratio, ratio <= 1 ? "met" : "MISSED");
}

inline void BenchInfo(const char* figure, double value, const char* unit) {
    std::printf("  %-46s %10.3f %-4s\n", figure, value, unit);
}

// The thread's CPU time in milliseconds: other work on a busy machine does
// not count.
inline double CpuMillis() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The CPU time of every thread of the process: the work a frame costs
// when a helper thread draws part of it.
inline double ProcessCpuMillis() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

inline double WallMillis() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The value at fraction q (0.5 the median) of the sorted samples.
inline double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
}
