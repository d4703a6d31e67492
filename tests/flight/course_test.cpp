// Course objects: the pit and the dash of ActionRoll, the distance marker
// with its check sound, and the key labels.
#include <cmath>

#include "flight/steps.h"
#include "tests/support/flight_start_fixture.h"
#include "tests/support/game_fixture.h"

namespace {

constexpr double kCourse = -1000;  // past the guard that hides the objects at the start

// A run in the countdown, far enough up the course for the pit and the
// dash: nothing moves by itself before GO, so each frame is exact.
void EnterBeforeGo(Game& g, int md, int actionRoll, int levelFixed = 0) {
    EnterFlight(g, {md, actionRoll, levelFixed, levelFixed ? 4.0 : 1.0});
    FlightState& f = g.flight;
    f.courseY = f.lastCourseY = kCourse;
    f.steerX = 300;
    f.sideVelocity = 0;
    f.nudgeY = 0;
}

// Puts an object on the craft as it will be after this frame's advance.
void OnTheCraft(const FlightState& f, double& x, double& y) {
    x = f.steerX;
    y = f.craftBaseY + f.craftSpeed;
}

size_t Drawn(const GameRun& run, const char* image, long frame) {
    return run.lines(std::string("DrawImageRotated ") + image, frame).size();
}

}  // namespace

// MD 10 with 9 hits: the pit shows, a touch leaves 6 damage and no speed,
// and the pit is gone; only ActionRoll has it.
TEST(FlightCourse, PitRepairsOncePerTouchOnlyInActionRoll) {
    struct Case {
        const char* name;
        int actionRoll, levelFixed;
        bool pit;
    } cases[] = {{"ActionRoll", 1, 0, true}, {"RollPlay", 0, 0, false}, {"DIF", 0, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempWorkFolder folder;
        GameRun run;
        Game& g = run.game();
        FlightState& f = g.flight;
        EnterBeforeGo(g, 2, c.actionRoll, c.levelFixed);
        f.damage = 9;
        f.craftSpeed = -16;
        OnTheCraft(f, f.pitX, f.pitY);
        ASSERT_TRUE(run.frames(1));
        EXPECT_EQ(Drawn(run, "data/image/pit.png", 1), c.pit ? 1u : 0u);
        EXPECT_EQ(run.framesOf("PlaySound", "data/se/damdown.wav 1 1").size(), c.pit ? 1u : 0u);
        EXPECT_EQ(f.damage, c.pit ? 6 : 9);
        EXPECT_EQ(f.craftSpeed, c.pit ? 0.0 : -16.0);
        ASSERT_TRUE(run.frames(1));
        EXPECT_EQ(Drawn(run, "data/image/pit.png", 2), 0u) << "6 is not above 8";
        EXPECT_EQ(run.lines("DrawImageRotated data/image/dash.png").size(), c.pit ? 2u : 0u);
    }
}

TEST(FlightCourse, StayingOnThePitRepairsOnceLeavingAndComingBackAgain) {
    TempWorkFolder folder;
    GameRun run;
    Game& g = run.game();
    FlightState& f = g.flight;
    EnterBeforeGo(g, 1, 1);  // MD 30: shown from 25 hits on
    f.damage = 29;
    OnTheCraft(f, f.pitX, f.pitY);
    ASSERT_TRUE(run.frames(1));
    EXPECT_EQ(f.damage, 20);

    f.damage = 29;  // hit again while still on the pit
    ASSERT_TRUE(run.frames(1));
    EXPECT_EQ(f.damage, 29);

    f.steerX = f.pitX + 31;  // off the pit: the touch is over
    ASSERT_TRUE(run.frames(1));
    EXPECT_EQ(f.damage, 29);
    EXPECT_EQ(f.pitTouched, 0);

    f.steerX = f.pitX + 30;  // exactly 30 pixels away touches
    ASSERT_TRUE(run.frames(1));
    EXPECT_EQ(f.damage, 20);
    EXPECT_EQ(run.lines("PlaySound data/se/damdown.wav").size(), 2u);
    // The tether from the craft to the pit, drawn while the pit shows.
    EXPECT_EQ(run.framesOf("DrawSegment", "330 350 300 350 0,127,127 3"), std::vector<long>{4});
}

// Every frame on the dash takes 10 from the speed; off it nothing.
TEST(FlightCourse, DashPushesInEveryFrameOfContact) {
    TempWorkFolder folder;
    GameRun run;
    Game& g = run.game();
    FlightState& f = g.flight;
    EnterBeforeGo(g, 0, 1);
    f.craftSpeed = 0;
    for (int n = 1; n <= 4; ++n) {
        OnTheCraft(f, f.dashX, f.dashY);
        ASSERT_TRUE(run.frames(1));
        EXPECT_EQ(f.craftSpeed, -10.0 * n);
    }
    f.dashY = -200;
    ASSERT_TRUE(run.frames(1));
    EXPECT_EQ(f.craftSpeed, -40.0);
    EXPECT_EQ(run.lines("DrawImageRotated data/image/dash.png").size(), 5u);
    EXPECT_TRUE(run.lines("DrawImageRotated data/image/pit.png").empty()) << "no damage, no pit";
}

// The marker wraps at exactly 1000 m of course units; passing it sounds
// once, and never for the 0 m marker at the start.
TEST(FlightCourse, MarkerWrapAndCheckSound) {
    TempWorkFolder folder;
    GameRun run;
    Game& g = run.game();
    FlightState& f = g.flight;
    f.craftSpeed = 0;
    f.craftY = f.courseY + 350;

    struct Wrap {
        double markerY;
        bool wraps;
    } wraps[] = {{11160.714285714286, true}, {std::nextafter(11160.714285714286, 0.0), false}};
    for (const Wrap& w : wraps) {
        f.markerY = w.markerY;
        f.markerMetres = 2000;
        CourseUpdateStep(g);
        EXPECT_EQ(f.markerMetres, w.wraps ? 3000.0 : 2000.0) << w.markerY;
        EXPECT_EQ(f.markerY, w.wraps ? 0.0 : w.markerY);
    }

    // The craft's line is at screen y 350.
    struct Pass {
        double courseY, markerY;
        int passedBefore;
        bool sounds;
        int passedAfter;
    } passes[] = {
        {0, 351, 0, false, 1},     // the 0 m marker left behind at the start
        {-300, 351, 0, false, 1},  // the guard is strict
        {-301, 351, 0, true, 1},   // a marker passed
        {-301, 351, 1, false, 1},  // and still below the craft
        {-301, 350, 1, false, 0},  // on the line is not below: ready to sound again
    };
    for (const Pass& p : passes) {
        f.courseY = p.courseY;
        f.craftY = p.courseY + 350;
        f.markerY = p.markerY;
        f.markerPassed = p.passedBefore;
        run.clearTrace();
        CourseUpdateStep(g);
        EXPECT_EQ(run.lines("PlaySound data/se/check.wav").size(), p.sounds ? 1u : 0u) << p.courseY;
        EXPECT_EQ(f.markerPassed, p.passedAfter) << p.courseY;
    }
}

TEST(FlightCourse, MarkerLabelAndKeyLabels) {
    TempWorkFolder folder;
    GameRun run;
    Game& g = run.game();
    EnterBeforeGo(g, 0, 0);
    g.flight.markerY = 100.9;
    g.flight.markerMetres = 7000;
    g.flight.craftSpeed = 0;
    run.hold(KEY_B, 1);
    run.hold(KEY_E, 1);
    ASSERT_TRUE(run.frames(1));
    EXPECT_EQ(run.framesOf("PrintTextWithFont", "580 93 255,0,0 1 \"7000m\"").size(), 1u);
    EXPECT_EQ(run.framesOf("DrawSegment", "0 100 570 100 255,0,0 3").size(), 1u);
    EXPECT_EQ(run.framesOf("DrawSegment", "650 100 700 100 255,0,255 1").size(), 1u);
    EXPECT_EQ(run.lines("PrintText"),
              (std::vector<std::string>{"PrintText 0 0 255,255,255 \"Comm:Blue\"",
                                        "PrintText 0 80 255,255,255 \"Comm:Blue&Green\""}));
}
