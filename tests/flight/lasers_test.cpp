// Laser balls, the emitter and the trails: hits, homing, motion with
// truncation, the bounds, the fixed pools of balls and segments, shots and
// their volume, and the trail colours.
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "flight/steps.h"
#include "tests/support/flight_start_fixture.h"
#include "tests/support/game_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// kTurn is 15 degrees in radians. kTurn and kUp come from pi cut to 3.1415926535, kDown from
// 3.14159265358979. The heading checks compare doubles with EXPECT_EQ, so swapping in a finer pi
// for kTurn or kUp would break them.
constexpr double kTurn = 0.26179938779166667;
// World y grows downwards, so a negative quarter turn points up and heading 0 points right.
constexpr double kUp = -1.57079632675;
constexpr double kDown = 1.570796326794895;

// The steps called one by one on a started game: the craft at (300, 350)
// in a course at 0, after GO, level 1, nothing in the pools.
class FlightLaserSteps : public ::testing::Test {
protected:
    // Besides its normal run before each test, this is called again at the top of the case loops
    // to empty both pools and clear the trace. It does not touch damage, level, cool-down or frame
    // count, so a loop that changes one of those must set it again itself.
    void SetUp() override {
        FlightState& f = g.flight;
        f.craftX = 300;
        f.craftY = 350;
        f.courseY = 0;
        f.craftSpeed = -10;
        f.countdownValue = 0;
        f.sceneFade = 1;
        // All-zero bytes leave active at 0, which marks every slot free.
        std::memset(g.balls, 0, sizeof g.balls);
        std::memset(g.trails, 0, sizeof g.trails);
        run.clearTrace();
    }
    // Overwrites slot i whatever it held and marks it active. An age of 200 or more keeps the ball
    // from homing, which is why tests of pure motion pass 200 or 300.
    LaserBall& Ball(int i, int x, int y, int vx = 0, int vy = 0, double heading = 0, int age = 0) {
        g.balls[i] = LaserBall{x, y, vx, vy, heading, age, 1};
        return g.balls[i];
    }
    int ActiveSegments() const {
        int n = 0;
        // The sum counts segments because active holds 0 or 1.
        for (const TrailSegment& s : g.trails) n += s.active;
        return n;
    }
    // Members are built in this order and destroyed in reverse: g binds to run's game, so it must
    // stay below run, and folder outlives both.
    TempWorkFolder folder;
    GameRun run;
    Game& g = run.game();
};

}  // namespace

TEST_F(FlightLaserSteps, HitWithinFortyPixels) {
    // The limit of 40 is inclusive and measured as a true distance: (-24, 32) is exactly 40 away
    // and hits, while (40, 1) has a squared distance of 1601 against 1600 and misses.
    struct Case {
        int dx, dy;
        bool hit;
    } cases[] = {{40, 0, true},  {0, -40, true}, {-24, 32, true}, {0, 0, true},
                 {40, 1, false}, {-1, 40, false}, {25, 32, false}};
    for (const Case& c : cases) {
        SetUp();
        Ball(0, 300 + c.dx, 350 + c.dy, 0, 0, kDown, 300);
        LaserBallStep(g);
        EXPECT_EQ(g.balls[0].active, c.hit ? 0 : 1) << c.dx << "," << c.dy;
        EXPECT_EQ(g.flight.damage, c.hit ? 1 : 0) << c.dx << "," << c.dy;
        EXPECT_EQ(run.lines("PlaySound").size(), c.hit ? 1u : 0u) << c.dx << "," << c.dy;
        // A hit ball is neither moved, drawn nor followed by a segment.
        EXPECT_EQ(ActiveSegments(), c.hit ? 0 : 1) << c.dx << "," << c.dy;
        EXPECT_EQ(run.lines("DrawImageRotated").size(), c.hit ? 0u : 1u) << c.dx << "," << c.dy;
        // SetUp leaves damage alone, so without this the second hit case would read 2 instead of
        // 1.
        g.flight.damage = 0;
    }
}

TEST_F(FlightLaserSteps, SeveralHitsInOneFrame) {
    // The three hitting balls lie 10, 30 and about 36 pixels from the craft, in scattered slots,
    // so the step has to go on through the pool after its first hit.
    Ball(3, 310, 350);
    Ball(7, 300, 320);
    Ball(8, 500, 500, 0, 0, kDown, 300);  // far away: moves on
    Ball(42, 270, 370);
    LaserBallStep(g);
    EXPECT_EQ(g.flight.damage, 3);
    // Each hit keeps nine tenths of the speed, so three give about -7.29. The product is written
    // out step by step because the comparison is exact.
    EXPECT_EQ(g.flight.craftSpeed, -10 * 0.9 * 0.9 * 0.9);
    EXPECT_EQ(g.flight.hitFlash, 255);
    EXPECT_EQ(g.flight.hitJitter, 100);
    EXPECT_EQ(run.lines("PlaySound"), Lines(3, "PlaySound data/se/hit.wav 1 1"));
    EXPECT_EQ(g.balls[8].active, 1);
    EXPECT_EQ(g.balls[3].active + g.balls[7].active + g.balls[42].active, 0);
}

TEST_F(FlightLaserSteps, HomingTurnsTowardsTheAimPointForTheFirst200Frames) {
    // The aim point is (316, 366).
    struct Case {
        const char* name;
        int x, y;
        double heading;
        int age;
        double after;
    } cases[] = {
        {"aim on the right, heading up: turn right", 100, 366, kUp, 0, kUp + kTurn},
        {"aim on the left, heading up: turn left", 500, 366, kUp, 0, kUp - kTurn},
        {"aim dead ahead: turn negative", 100, 366, 0, 0, -kTurn},
        {"aim dead behind: turn negative", 500, 366, 0, 0, -kTurn},
        {"age 199 still turns", 100, 366, kUp, 199, kUp + kTurn},
        {"age 200 flies straight", 100, 366, kUp, 200, kUp},
    };
    for (const Case& c : cases) {
        SetUp();
        Ball(0, c.x, c.y, 0, 0, c.heading, c.age);
        LaserBallStep(g);
        EXPECT_EQ(g.balls[0].heading, c.after) << c.name;
        // The age goes up whether or not the ball turned. The turn is decided on the age before
        // this increment, so 199 is the last age that homes.
        EXPECT_EQ(g.balls[0].age, c.age + 1) << c.name;
    }
}

TEST_F(FlightLaserSteps, ThrustAccumulatesAndMovesTruncateTowardZero) {
    // Velocities are in tenths of a pixel per frame. The thrust is added first, each component cut
    // to a whole number, and the new velocity then moves the ball. For the new ball, (10, 10) plus
    // (2, -7) gives (12, 3), and 100 + 1.2 and 100 + 0.3 are cut to (101, 100).
    struct Case {
        const char* name;
        int level;
        int x, y, vx, vy;
        double heading;
        int age;
        int x2, y2, vx2, vy2;
    } cases[] = {
        // A new ball: velocity (10, 10), heading up; it turns 15 degrees
        // first, so the thrust is (2.07, -7.73) truncated.
        {"new ball", 1, 100, 100, 10, 10, kUp, 0, 101, 100, 12, 3},
        // Straight down at level 1: 8 tenths, nothing in x (cos is about 1e-15).
        {"down, level 1", 1, 200, 100, 0, 0, kDown, 200, 200, 100, 0, 8},
        // Level 10 thrust is 30.
        {"down, level 10", 10, 200, 100, 0, 5, kDown, 200, 200, 103, 0, 35},
        // Negative positions truncate toward zero, not down: -5.3 -> -5.
        {"negative x", 1, -5, 100, -3, 0, kDown, 200, -5, 100, -3, 8},
        {"negative y", 1, 200, -7, 0, -17, kDown, 200, 200, -7, 0, -9},
        // A heading component below 1/8 adds nothing at level 1.
        {"small component", 1, 200, 100, 0, 0, 0.1, 200, 200, 100, 7, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        // SetUp does not restore the level, so every case sets its own: the thrust is 8 at level 1
        // and 30 at level 10.
        g.flight.level = c.level;
        Ball(0, c.x, c.y, c.vx, c.vy, c.heading, c.age);
        LaserBallStep(g);
        const LaserBall& b = g.balls[0];
        EXPECT_EQ(b.vx, c.vx2) << c.name;
        EXPECT_EQ(b.vy, c.vy2) << c.name;
        EXPECT_EQ(b.x, c.x2) << c.name;
        EXPECT_EQ(b.y, c.y2) << c.name;
        // The segment joins the position before the move to the one after it. It is made even when
        // truncation leaves the ball where it was, as in the "down, level 1" case.
        const TrailSegment& s = g.trails[0];
        EXPECT_EQ(s.active, 1) << c.name;
        EXPECT_EQ(s.age, 0) << c.name;
        EXPECT_EQ(s.x1, c.x) << c.name;
        EXPECT_EQ(s.y1, c.y) << c.name;
        EXPECT_EQ(s.x2, c.x2) << c.name;
        EXPECT_EQ(s.y2, c.y2) << c.name;
    }
}

TEST_F(FlightLaserSteps, LeavesAtTheBoundsAndIsDrawnOnceMore) {
    // The half unit puts the vertical limits between whole positions. On the screen, y -1100 is at
    // -99.5 and stays, -1101 is at -100.5 and leaves; -421 is at 579.5 and stays, -420 is at 580.5
    // and leaves.
    g.flight.courseY = -1000.5;
    struct Case {
        int x, y;
        double heading;
        bool stays;
    } cases[] = {
        // Straight up or down, no velocity yet: x does not move, y moves by
        // 0.8 and the truncation toward zero takes it back or keeps it.
        {-100, -500, kDown, true},  {-101, -500, kDown, false}, {740, -500, kDown, true},
        {741, -500, kDown, false},  {300, -1100, kUp, true},    {300, -1101, kUp, false},
        {300, -421, kUp, true},     {300, -420, kUp, false},
    };
    int i = 0;
    for (const Case& c : cases) Ball(i++, c.x, c.y, 0, 0, c.heading, 300);
    LaserBallStep(g);
    i = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(g.balls[i].x, c.x) << i;
        EXPECT_EQ(g.balls[i].active, c.stays ? 1 : 0) << c.x << "," << c.y;
        ++i;
    }
    const Lines drawn = run.lines("DrawImageRotated");
    // All eight are drawn although four have just become inactive: a ball that leaves still gets
    // its drawing in that frame.
    ASSERT_EQ(drawn.size(), 8u);
    // Screen y is world y minus the course, truncated toward zero.
    EXPECT_EQ(drawn[0], "DrawImageRotated data/image/laserball.png -100 501 1 0");
    EXPECT_EQ(drawn[4], "DrawImageRotated data/image/laserball.png 300 -99 1 0");
}

TEST_F(FlightLaserSteps, HugeVelocityOrFarPositionStaysDefined) {
    // At level 10 the thrust here is (22, 19). Adding 22 to INT_MAX - 3 would overflow, so vx must
    // stop at INT_MAX, while vy moves away from INT_MIN and is added normally.
    Ball(0, 300, 2000000000, INT_MAX - 3, INT_MIN + 3, 0.7, 300);
    Ball(1, INT_MAX, INT_MIN, 0, 0, 0.7, 300);
    g.flight.level = 10;
    LaserBallStep(g);
    EXPECT_EQ(g.balls[0].vx, INT_MAX);  // stops at the int range
    EXPECT_EQ(g.balls[0].vy, INT_MIN + 3 + int(std::sin(0.7) * 30));
    EXPECT_EQ(g.balls[0].active, 0);
    EXPECT_EQ(g.balls[1].active, 0);
    EXPECT_EQ(g.trails[0].active, 1);
    EXPECT_EQ(g.trails[1].active, 1);
}

TEST_F(FlightLaserSteps, SegmentsTakeTheLowestFreeSlotAndRunOutAt3000) {
    // The x1 of 1 is a marker: no ball here starts at x 1, so a changed value would show that a
    // slot in use was overwritten.
    for (TrailSegment& s : g.trails) s = TrailSegment{1, 2, 3, 4, 5, 1};
    Ball(0, 100, 100, 0, 0, kDown, 300);
    Ball(1, 200, 100, 0, 0, kDown, 300);
    LaserBallStep(g);
    // All 3000 taken: the moves make no segment.
    for (const TrailSegment& s : g.trails) ASSERT_EQ(s.x1, 1);

    g.trails[2000].active = 0;
    g.trails[1234].active = 0;
    g.trails[2999].active = 0;
    // Balls are stepped in slot order, so ball 0 takes 1234 and ball 1 takes 2000, leaving 2999
    // free.
    LaserBallStep(g);
    EXPECT_EQ(g.trails[1234].x1, 100);
    EXPECT_EQ(g.trails[2000].x1, 200);
    EXPECT_EQ(g.trails[2999].active, 0);
    // The first step gave vy 8 and 100.8, cut to 100; the second gave vy 16 and 101.6, cut to 101.
    EXPECT_EQ(g.balls[0].y, 101);  // the balls moved all the same
}

TEST_F(FlightLaserSteps, TrailColoursAgeingAndEnd) {
    g.flight.courseY = -100.5;
    // Ages 7 and 8 lie on either side of a jump in the thin line's blue, from 2 to 254, while the
    // wide line barely changes. Age 63 is the last one drawn.
    g.trails[0] = TrailSegment{10, -50, 20, -60, 7, 1};
    g.trails[1] = TrailSegment{10, -50, 20, -60, 8, 1};
    g.trails[2] = TrailSegment{10, -50, 20, -60, 63, 1};
    g.trails[3] = TrailSegment{10, -50, 20, -60, 0, 0};  // inactive: not drawn
    TrailStep(g);
    // Each segment is drawn twice, the wide line first so that the thin one lies on top. With the
    // course at -100.5, world y -50 becomes 50.5 and is cut to 50.
    EXPECT_EQ(run.lines("DrawSegment"), (Lines{
                                            "DrawSegment 10 50 20 40 0,133,17 3",
                                            "DrawSegment 10 50 20 40 0,227,2 1",
                                            "DrawSegment 10 50 20 40 0,131,17 3",
                                            "DrawSegment 10 50 20 40 0,223,254 1",
                                            "DrawSegment 10 50 20 40 0,1,0 3",
                                            "DrawSegment 10 50 20 40 0,3,34 1",
                                        }));
    EXPECT_EQ(g.trails[0].age, 8);
    EXPECT_EQ(g.trails[1].age, 9);
    EXPECT_EQ(g.trails[2].active, 0);  // the 64th drawing was its last
    EXPECT_EQ(g.trails[3].age, 0);
    // The trail step leaves the blend to the key label step.
    EXPECT_TRUE(run.lines("SetBlendMode").empty());
}

TEST_F(FlightLaserSteps, ShotTakesTheLowestFreeSlot) {
    // Every slot gets its own x, so a shot that lands in the wrong slot can be told apart.
    for (int i = 0; i < kLaserBallCount; ++i) Ball(i, 1000 + i, 0);
    g.balls[57].active = 0;
    g.balls[80].active = 0;
    g.flight.frameCount = 500;
    g.flight.fireCooldown = 0;
    EmitterStep(g);
    const LaserBall& b = g.balls[57];
    EXPECT_EQ(b.active, 1);
    // EmitterStep places the emitter and launches from there in the same call. The ball step is
    // not run, so the values below are those at launch.
    EXPECT_EQ(b.x, int(g.flight.emitterX));
    EXPECT_EQ(b.y, int(g.flight.emitterY));
    EXPECT_EQ(b.vx, 10);
    EXPECT_EQ(b.vy, 10);
    EXPECT_EQ(b.heading, kUp);
    EXPECT_EQ(b.age, 0);
    EXPECT_EQ(g.balls[80].active, 0);
    EXPECT_EQ(g.flight.fireCooldown, 30);
}

TEST_F(FlightLaserSteps, ShotWithAllSlotsTakenSoundsAndCoolsDown) {
    for (int i = 0; i < kLaserBallCount; ++i) Ball(i, 1000 + i, 0);
    g.flight.frameCount = 500;
    g.flight.fireCooldown = 0;
    EmitterStep(g);
    for (int i = 0; i < kLaserBallCount; ++i) EXPECT_EQ(g.balls[i].x, 1000 + i) << i;
    EXPECT_EQ(g.flight.fireCooldown, 30);
    const Lines volume = run.lines("SetSoundVolume");
    ASSERT_EQ(volume.size(), 1u);
    // Only the start of the line is compared, because the volume depends on where frame 500 puts
    // the emitter.
    EXPECT_EQ(volume[0].rfind("SetSoundVolume data/se/shoot.wav ", 0), 0u);
    EXPECT_EQ(run.lines("PlaySound"), (Lines{"PlaySound data/se/shoot.wav 1 1"}));
}

TEST_F(FlightLaserSteps, ShotVolumeFallsWithDistance) {
    struct Case {
        double dx, dy;
        int volume;
    } cases[] = {{0, 0, 200}, {0, 502, 99}, {-4.9, 0, 199}, {0, 999, 0}, {1000, 0, 0}, {0, -1502, -100}};
    for (const Case& c : cases) {
        SetUp();
        g.flight.frameCount = 77;
        // A cool-down well above zero lets this first step place the emitter without firing. The
        // craft can then be set at a known offset, and the second step, at the same frameCount,
        // fires from the same place.
        g.flight.fireCooldown = 100;
        EmitterStep(g);  // places the emitter for this frameCount
        g.flight.craftX = g.flight.emitterX + c.dx;
        g.flight.craftY = g.flight.emitterY + c.dy;
        g.flight.fireCooldown = 0;
        run.clearTrace();
        EmitterStep(g);
        EXPECT_EQ(run.lines("SetSoundVolume"),
                  (Lines{"SetSoundVolume data/se/shoot.wav " + std::to_string(c.volume)}))
            << c.dx << "," << c.dy;
    }
}

TEST_F(FlightLaserSteps, CoolDownRunsOnlyWhileFiringIsAllowed) {
    struct Case {
        const char* name;
        int countdownValue, crashed, retireState;
        bool runs;
    } cases[] = {
        {"countdown", 1, 0, 0, false},
        {"crashed", 0, 1, 0, false},
        {"retiring", 0, 0, 1, false},
        {"flying", 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SetUp();
        FlightState& f = g.flight;
        f.countdownValue = c.countdownValue;
        f.crashed = c.crashed;
        f.retireState = c.retireState;
        f.level = 10;  // decrements of 0..16
        // Large enough that 200 frames of at most 16 each, 3200 in all, cannot reach zero and
        // start a new cool-down.
        f.fireCooldown = 1000000;
        for (int i = 0; i < 200; ++i) EmitterStep(g);
        const int spent = 1000000 - f.fireCooldown;
        if (c.runs) {
            // The decrement varies, so the total is only held to within a quarter of the expected
            // 1600: between 1200 and 2000.
            EXPECT_GT(spent, 200 * 8 * 3 / 4) << c.name;  // about 8 per frame
            EXPECT_LT(spent, 200 * 8 * 5 / 4) << c.name;
        } else {
            EXPECT_EQ(spent, 0) << c.name;
        }
    }
}

TEST_F(FlightLaserSteps, EmitterFigureCentreJumpsBackAfter950) {
    struct Case {
        double courseY, baseY, baseAfter;
    } cases[] = {{-950, 0, 0}, {-950.5, 0, -950.5}, {-3000, -2050, -2050}, {-3000, -2049.5, -3000}};
    // The centre jumps to the course position once it is more than 950 behind it. From -2050 to
    // -3000 is exactly 950 and stays; from -2049.5 it is 950.5 and jumps.
    for (const Case& c : cases) {
        SetUp();
        g.flight.courseY = c.courseY;
        g.flight.emitterBaseY = c.baseY;
        g.flight.frameCount = 0;  // the figure at its centre + (400, 0)
        EmitterStep(g);
        EXPECT_EQ(g.flight.emitterBaseY, c.baseAfter) << c.courseY << " " << c.baseY;
        EXPECT_EQ(g.flight.emitterX, 750);
        EXPECT_EQ(g.flight.emitterY, c.baseAfter);
    }
    // The heading follows the motion: from frame 0 to 1 the figure moves
    // down and to the left.
    g.flight.frameCount = 1;
    // The last case left the centre at the course position, so it does not jump again here and the
    // heading comes from the figure's own motion since frame 0.
    EmitterStep(g);
    EXPECT_GT(g.flight.emitterHeading, kDown);
    EXPECT_LT(g.flight.emitterHeading, 3.14159265358979);
}

TEST(FlightLasers, EmitterFiresAndShowsOnlyFromGoWhileFlying) {
    TempWorkFolder folder;
    GameRun run;
    Game& g = run.game();
    EnterFlight(g);
    ASSERT_TRUE(run.frames(400));
    auto emitterFrames = [&](long from, long to) {
        // A frame number is added once per matching drawing, so the size of the result counts
        // drawings.
        std::vector<long> out;
        for (long f = from; f <= to; ++f)
            for (const std::string& l : run.lines("DrawImageRotated", f))
                if (l.rfind("DrawImageRotated data/image/Crasher4.png", 0) == 0) out.push_back(f);
        return out;
    };
    EXPECT_TRUE(emitterFrames(1, 302).empty());
    // Frames 303 to 400 inclusive are 98 frames, with one drawing each.
    EXPECT_EQ(emitterFrames(303, 400).size(), 98u);
    const std::vector<long> shots = run.framesOf("PlaySound", "data/se/shoot.wav 1 1");
    ASSERT_FALSE(shots.empty());
    EXPECT_GE(shots.front(), 303);

    // A crash stops firing and hides the emitter.
    g.flight.damage = 100;
    // Drops the shots fired before the crash; frame numbers run on, so the next 100 frames are 401
    // to 500.
    run.clearTrace();
    ASSERT_TRUE(run.frames(100));
    EXPECT_TRUE(emitterFrames(401, 500).empty());
    EXPECT_TRUE(run.framesOf("PlaySound", "data/se/shoot.wav 1 1").empty());
}
