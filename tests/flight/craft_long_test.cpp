// A long flight at level 10 with random steering: no allocation in any
// frame, no NaN in the state, the pools never overrun.
#include <cmath>
#include <cstring>
#include <random>

#include "kit/core/waiting_sounds.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/flight_start_fixture.h"
#include "tests/support/game_fixture.h"

namespace {

constexpr long kMinutes = 5;
constexpr long kWarmUp = 60;

const double FlightState::*const kDoubles[] = {
    &FlightState::frameCount,   &FlightState::sceneFade,      &FlightState::bannerFade,
    &FlightState::countdownFade, &FlightState::level,         &FlightState::craftX,
    &FlightState::craftY,       &FlightState::steerX,         &FlightState::sideVelocity,
    &FlightState::nudgeY,       &FlightState::courseY,        &FlightState::craftSpeed,
    &FlightState::flightDistance, &FlightState::lastCourseY,  &FlightState::shakeX,
    &FlightState::shakeY,       &FlightState::hitFlash,       &FlightState::hitJitter,
    &FlightState::emitterX,     &FlightState::emitterY,       &FlightState::emitterBaseY,
    &FlightState::emitterPrevX, &FlightState::emitterPrevY,   &FlightState::emitterHeading,
    &FlightState::speedLimitSeconds, &FlightState::releaseOffset,
};

// Random spans of one of: nothing, LEFT, RIGHT, both, UP, DOWN, or a
// steering key with a nudge, scripted before the flight.
void ScriptRandomKeys(VirtualBackend& backend, long first, long last, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> length(1, 90), choice(0, 7);
    for (long f = first; f <= last;) {
        const long end = f + length(rng) - 1;
        switch (choice(rng)) {
            case 1: backend.holdKey(KEY_LEFT, f, end); break;
            case 2: backend.holdKey(KEY_RIGHT, f, end); break;
            case 3: backend.holdKey(KEY_LEFT, f, end), backend.holdKey(KEY_RIGHT, f, end); break;
            case 4: backend.holdKey(KEY_UP, f, end); break;
            case 5: backend.holdKey(KEY_DOWN, f, end); break;
            case 6: backend.holdKey(KEY_LEFT, f, end), backend.holdKey(KEY_UP, f, end); break;
            case 7: backend.holdKey(KEY_RIGHT, f, end), backend.holdKey(KEY_DOWN, f, end); break;
            default: break;
        }
        f = end + 1;
    }
}

}  // namespace

TEST(FlightCraft, LongFlightAtLevel10AllocatesNothing) {
    TempWorkFolder folder;
    GameRun run({}, 0);  // no trace: the trace itself would allocate
    Game& g = run.game();
    EnterFlight(g, {0, 0, 1, 10});
    const long frames = kMinutes * 60 * 60;
    ScriptRandomKeys(run.backend(), 1, frames, 11);
    ASSERT_TRUE(run.frames(kWarmUp));  // first use of every kit path
    KitFinishWaitingSounds();          // the sounds read after the first frame

    // Neighbours of the pools in memory, which an overrun would write into.
    const TitleState title = g.title;
    const GraphState graph = g.graph;

    long nanFrames = 0, badSegments = 0, badBalls = 0;
    int peakBalls = 0, peakSegments = 0;
    const uint64_t before = AllocationCount();
    for (long done = kWarmUp; done < frames; ++done) {
        if (!run.frames(1)) break;
        // Keeps the run alive: a crash would end the test's flight early.
        g.flight.damage = 0;
        for (const auto field : kDoubles) nanFrames += !std::isfinite(g.flight.*field);
        int balls = 0, segments = 0;
        for (const LaserBall& b : g.balls) {
            balls += b.active;
            badBalls += (b.active != 0 && b.active != 1) || !std::isfinite(b.heading);
        }
        for (const TrailSegment& s : g.trails) {
            segments += s.active;
            badSegments += s.active != 0 && (s.active != 1 || s.age < 0 || s.age >= 64);
        }
        peakBalls = std::max(peakBalls, balls);
        peakSegments = std::max(peakSegments, segments);
    }
    const uint64_t after = AllocationCount();

    EXPECT_EQ(after - before, 0u);
    EXPECT_EQ(g.flight.frameCount, double(frames));
    EXPECT_EQ(g.flight.crashed, 0);
    EXPECT_EQ(nanFrames, 0);
    EXPECT_EQ(badBalls, 0);
    EXPECT_EQ(badSegments, 0);
    EXPECT_EQ(std::memcmp(&title, &g.title, sizeof title), 0);
    EXPECT_EQ(std::memcmp(&graph, &g.graph, sizeof graph), 0);
    // The run really was busy.
    EXPECT_GT(peakBalls, 5);
    EXPECT_GT(peakSegments, 300);
    EXPECT_EQ(g.flight.level, 10);
    RecordProperty("peakBalls", peakBalls);
    RecordProperty("peakSegments", peakSegments);
}
