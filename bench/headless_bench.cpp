// The headless game in a busy DIF Lv.10 flight: frames per second of the
// game thread's CPU time with every frame drawn (it spins while it waits
// for the band helper, so this is the rate on two free cores; the CPU of
// both threads is printed beside it), with only the saved pictures drawn (none
// here), and with the whole call trace formatted on top. Runs the real
// game on the virtual backend; needs data/ in the working folder and
// writes the record file there. Usage: torvel_bench_headless [frames]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/bench_table.h"
#include "kit/core/kit_core.h"
#include "kit/kit.h"
#include "kit/trace.h"
#include "kit/backends/virtual_backend.h"
#include "game/frames.h"
#include "shell/shell.h"

namespace {

constexpr double kDrawnGoalFps = 3000;
constexpr double kUndrawnGoalFps = 30000;
constexpr long kModeLines = 11;        // DOWN presses from RollPlay to DIF Lv.10
constexpr long kStartFrame = 200;      // RETURN on DIF Lv.10, MD 100
constexpr long kBusyFrom = 700;        // the emitter has filled the screen
constexpr long kSteerPeriod = 90;      // left, then right, so no speed limit trips
constexpr long kRestartPeriod = 3000;  // R: a fresh run before the craft crashes

// Title, DIF Lv.10 with MD 100, then steering back and forth for ever, with
// a restart now and then so the flight never ends.
void BusyFlight(VirtualBackend& b, long lastFrame) {
    b.holdKey(KEY_RETURN, 1, 1);
    for (long i = 0; i < kModeLines; ++i) b.holdKey(KEY_DOWN, 120 + 4 * i, 120 + 4 * i);
    b.holdKey(KEY_RETURN, kStartFrame, kStartFrame);
    for (long f = kStartFrame + 200; f < lastFrame; f += kSteerPeriod)
        b.holdKey((f / kSteerPeriod) % 2 ? KEY_LEFT : KEY_RIGHT, f, f + kSteerPeriod / 2);
    for (long f = kStartFrame + kRestartPeriod; f < lastFrame; f += kRestartPeriod) b.holdKey(KEY_R, f, f);
}

void Discard(void* context, const char* line) {
    ++*static_cast<long*>(context);
    (void)line;
}

// Frames per second of the game thread's CPU time (or, with everyThread,
// of the whole process's) over frames after the flight got busy.
double Measure(bool drawEvery, bool trace, long frames, bool everyThread) {
    VirtualBackend::Options o;
    o.drawPixels = true;
    o.onlySavedPictures = !drawEvery;
    VirtualBackend backend(o);
    BusyFlight(backend, kBusyFrom + frames + 1);
    KitUseBackend(&backend);
    auto game = std::make_unique<Game>();
    StartUp(*game);
    long lines = 0;
    while (backend.frame() < kBusyFrom) RunFrame(*game);
    if (trace) KitSetTrace(Discard, &lines, TRACE_ALL);
    const auto now = everyThread ? ProcessCpuMillis : CpuMillis;
    const double start = now();
    for (long i = 0; i < frames; ++i) RunFrame(*game);
    const double ms = now() - start;
    KitSetTrace(nullptr, nullptr, 0);
    const bool flying = game->shell.Scene == SceneFlight;
    KitEnd();
    KitUseBackend(nullptr);
    if (!flying) std::fprintf(stderr, "torvel_bench_headless: the flight ended early\n");
    return frames / (ms / 1000);
}

double Run(bool drawEvery, bool trace, long frames) { return Measure(drawEvery, trace, frames, false); }
double RunEveryThread(bool drawEvery, bool trace, long frames) { return Measure(drawEvery, trace, frames, true); }

double Median(double (*measure)(bool, bool, long), bool drawEvery, bool trace, long frames, int runs) {
    std::vector<double> v;
    for (int i = 0; i < runs; ++i) v.push_back(measure(drawEvery, trace, frames));
    return Quantile(v, 0.5);
}

}  // namespace

int main(int argc, char** argv) {
    const long frames = argc > 1 ? std::max(100L, std::atol(argv[1])) : 3000;
    std::printf("headless, busy DIF Lv.10 flight (frames per second of the game thread's CPU time, median of 3)\n");
    BenchRow("every frame drawn", Median(Run, true, false, frames, 3), "fps", kDrawnGoalFps, Goal::AtLeast);
    BenchInfo("every frame drawn, CPU of both threads", Median(RunEveryThread, true, false, frames, 3), "fps");
    BenchRow("no picture asked for", Median(Run, false, false, frames * 4, 3), "fps", kUndrawnGoalFps,
             Goal::AtLeast);
    BenchInfo("no picture, whole trace formatted", Median(Run, false, true, frames * 2, 3), "fps");
    BenchInfo("every frame drawn, whole trace formatted", Median(Run, true, true, frames, 3), "fps");
    return 0;
}
