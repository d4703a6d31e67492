// The stillness limit: which frames count, when the limit trips, its
// warning, alarm and timer, and the release marker it leaves.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/flight_start_fixture.h"
#include "tests/support/game_fixture.h"

namespace {

constexpr long kGoFrame = 303;
const std::string kWarning = "PrintTextWithFont 200 175 255,125,0 2 \"<IMMOVABLE EVASION STRATEGY>\"";
const std::string kWarningLine2 = "PrintTextWithFont 203 195 255,125,0 0 \"不動回避戦略と判断されたため速度制限\"";

std::string TimerText(const char* shown) {
    return std::string("PrintTextWithFont 327 365 255,255,255 5 \"") + shown + "\"";
}

bool Has(const std::vector<std::string>& lines, const std::string& want) {
    for (const std::string& l : lines)
        if (l == want) return true;
    return false;
}

int Dots(const GameRun& run, long frame) {
    int n = 0;
    for (const std::string& l : run.lines("DrawImageRotated", frame))
        if (l.rfind("DrawImageRotated data/image/321.png ", 0) == 0) ++n;
    return n;
}

// A run from the mode select, flown on to frame `until` with no key held
// and the emitter held back.
void FlyTo(GameRun& run, long until) {
    EnterFlight(run.game());
    HoldFire(run.game());
    ASSERT_TRUE(run.frames(until));
}

}  // namespace

TEST(FlightStillness, NoSteeringFromTheModeSelectTripsAndRunsOut) {
    TempWorkFolder folder;
    GameRun run;
    Game& g = run.game();
    const FlightState& f = g.flight;

    // 120 frames before the countdown and the three step ends count.
    FlyTo(run, kGoFrame);
    EXPECT_EQ(f.stillFrames, 123);
    ASSERT_TRUE(run.frames(201));
    EXPECT_EQ(f.stillFrames, 324);
    EXPECT_EQ(f.speedLimitLatched, 0);

    // The 202nd frame after GO: the limit, latched and timed at once.
    ASSERT_TRUE(run.frames(1));
    const long first = run.frame();
    EXPECT_EQ(first, kGoFrame + 202);
    EXPECT_EQ(f.stillFrames, 325);
    EXPECT_EQ(f.speedLimitLatched, 1);
    EXPECT_EQ(f.releaseShown, 1);
    EXPECT_EQ(run.framesOf("PrintTextWithFont", kWarning.substr(18)).front(), first);
    EXPECT_TRUE(Has(run.lines("PrintTextWithFont", first), kWarningLine2));
    EXPECT_TRUE(Has(run.lines("PrintTextWithFont", first), TimerText("30.0")));
    EXPECT_EQ(Dots(run, first), 1);

    // The 1800th and 1801st frames of the limit show 00.0 and -0.0.
    ASSERT_TRUE(run.frames(1800));
    EXPECT_TRUE(Has(run.lines("PrintTextWithFont", first + 1799), TimerText("00.0")));
    EXPECT_TRUE(Has(run.lines("PrintTextWithFont", first + 1800), TimerText("-0.0")));
    EXPECT_EQ(Dots(run, first + 1800), 1801 % 60);  // a new ring every 60 frames
    EXPECT_EQ(f.stillFrames, 325 + 1800);
    // The penalty holds the craft near 160/89 units per frame.
    EXPECT_NEAR(f.craftSpeed, -160.0 / 89, 1e-6);

    // The 1802nd frame: the warning still, no timer, and the release
    // marker where the timer was, moved by this frame's course advance.
    ASSERT_TRUE(run.frames(1));
    const long last = run.frame();
    EXPECT_EQ(last, first + 1801);
    EXPECT_EQ(f.stillFrames, 0);
    EXPECT_EQ(f.oneSideFrames, 0);
    EXPECT_EQ(f.speedLimitTicks, 0);
    EXPECT_EQ(f.releaseOffset, f.craftSpeed);
    const std::vector<std::string> texts = run.lines("PrintTextWithFont", last);
    EXPECT_TRUE(Has(texts, kWarning));
    for (const std::string& l : texts) EXPECT_EQ(l.rfind("PrintTextWithFont 327 365 ", 0), std::string::npos) << l;
    char release[128];
    snprintf(release, sizeof release, "PrintTextWithFont 335 %d 255,255,255 5 \"解除\"", int(365 - f.releaseOffset));
    EXPECT_TRUE(Has(texts, release)) << release;
    EXPECT_EQ(Dots(run, last), 30);

    // The alarm: only in limit frames whose frameCount is 71, 0 or 1 modulo 72.
    std::vector<long> expected;
    for (long fr = first; fr <= last; ++fr)
        if (fr % 72 == 71 || fr % 72 == 0 || fr % 72 == 1) expected.push_back(fr);
    EXPECT_EQ(run.framesOf("PlaySound", "data/se/error.wav 1 1"), expected);

    // The marker then scrolls down with the course and counting starts anew.
    ASSERT_TRUE(run.frames(10));
    EXPECT_LT(f.releaseOffset, -10 * 1.7);
    EXPECT_EQ(f.stillFrames, 10);
    EXPECT_EQ(f.speedLimitLatched, 0);
}

TEST(FlightStillness, OneSidedSteeringTripsInIts324thFrame) {
    struct Case {
        const char* name;
        int frames;
        bool alternate;
        bool trips;
    } cases[] = {
        {"right 323", 323, false, false},
        {"right 324", 324, false, true},
        {"left and right in turn 324", 324, true, true},
    };
    for (const Case& c : cases) {
        TempWorkFolder folder;
        GameRun run;
        Game& g = run.game();
        FlyTo(run, kGoFrame + 7);
        ASSERT_EQ(g.flight.stillFrames, 130) << c.name;
        const long start = run.frame() + 1;
        for (int i = 0; i < c.frames; ++i)
            run.backend().holdKey(c.alternate && i % 2 ? KEY_LEFT : KEY_RIGHT, start + i, start + i);
        ASSERT_TRUE(run.frames(c.frames));
        EXPECT_EQ(g.flight.oneSideFrames, c.frames) << c.name;
        EXPECT_EQ(g.flight.stillFrames, c.trips ? 325 : 0) << c.name;
        const std::vector<long> warned = run.framesOf("PrintTextWithFont", kWarning.substr(18));
        EXPECT_EQ(warned.empty() ? -1 : warned.front(), c.trips ? run.frame() : -1) << c.name;

        // Releasing the key: below 324 the count is forgotten, from 324 on
        // it stays and the limit goes on.
        ASSERT_TRUE(run.frames(1));
        EXPECT_EQ(g.flight.oneSideFrames, c.trips ? c.frames : 0) << c.name;
        EXPECT_EQ(g.flight.stillFrames, c.trips ? 326 : 1) << c.name;
    }
}

TEST(FlightStillness, BothArrowsCountAsNotSteering) {
    TempWorkFolder folder;
    GameRun run;
    Game& g = run.game();
    FlyTo(run, kGoFrame + 7);
    run.hold(KEY_RIGHT, 5);
    ASSERT_TRUE(run.frames(5));
    ASSERT_EQ(g.flight.oneSideFrames, 5);
    ASSERT_EQ(g.flight.stillFrames, 0);

    run.hold(KEY_LEFT, 325);
    run.hold(KEY_RIGHT, 325);
    ASSERT_TRUE(run.frames(324));
    EXPECT_EQ(g.flight.oneSideFrames, 0);
    EXPECT_EQ(g.flight.stillFrames, 324);
    ASSERT_TRUE(run.frames(1));
    EXPECT_EQ(g.flight.stillFrames, 325);
    EXPECT_EQ(g.flight.speedLimitLatched, 1);
}

TEST(FlightStillness, ARestartCountsOnlyTheStepEndsBeforeGo) {
    TempWorkFolder folder;
    GameRun run;
    Game& g = run.game();
    FlyTo(run, 50);
    SetRestartState(g);
    HoldFire(g);
    ASSERT_TRUE(run.frames(183));
    EXPECT_EQ(g.flight.countdownValue, 0);
    EXPECT_EQ(g.flight.stillFrames, 3);
}

// After the limit trips, one arrow held brakes less than no key at all: the
// craft settles at a clearly higher speed than a still one.
TEST(FlightStillness, OneArrowHeldAfterTheLimitSettlesFasterThanNoKey) {
    double settled[2] = {};
    for (const bool arrow : {false, true}) {
        TempWorkFolder folder;
        GameRun run;
        Game& g = run.game();
        FlyTo(run, kGoFrame + 7);
        if (arrow) run.hold(KEY_RIGHT, 324 + 400);
        ASSERT_TRUE(run.frames(324 + 398));
        ASSERT_EQ(g.flight.speedLimitLatched, 1) << (arrow ? "arrow" : "no key");
        const double before = g.flight.craftSpeed;
        ASSERT_TRUE(run.frames(1));
        settled[arrow] = g.flight.craftSpeed;
        EXPECT_NEAR(settled[arrow], before, 1e-6) << (arrow ? "arrow" : "no key") << ": not settled";
    }
    EXPECT_GT(std::abs(settled[1]), 1.5 * std::abs(settled[0])) << settled[1] << " against " << settled[0];
}

// The frames of a retirement are not flown: they never count as stillness.
TEST(FlightStillness, ARetirementsFramesDoNotCount) {
    TempWorkFolder folder;
    GameRun run;
    Game& g = run.game();
    FlyTo(run, kGoFrame + 60);
    const int32_t before = g.flight.stillFrames;
    run.hold(KEY_R, 1);
    ASSERT_TRUE(run.frames(1));
    ASSERT_NE(g.flight.retireState, 0);
    const int32_t atRetire = g.flight.stillFrames;
    EXPECT_LE(atRetire, before + 1);
    ASSERT_TRUE(run.frames(30));
    ASSERT_NE(g.flight.retireState, 0) << "the retirement ended too soon for this test";
    EXPECT_EQ(g.flight.stillFrames, atRetire);
}
