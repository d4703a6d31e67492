// The craft: top speed, the slide in from the left wall, the level that
// grows with the distance, steering and nudging, the crash check, and the
// drawing of a hit.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "flight/steps.h"
#include "tests/support/flight_start_fixture.h"
#include "tests/support/game_fixture.h"

namespace {

constexpr long kGoFrame = 303;

// A flying craft (after GO), steered now and then so that the stillness
// limit stays away, with the emitter held back.
void FlyUnhurried(GameRun& run, long frames) {
    Game& g = run.game();
    HoldFire(g);
    const long first = run.frame() + 1;
    for (long k = 0; k * 150 < frames; ++k)
        run.backend().holdKey(k % 2 ? KEY_LEFT : KEY_RIGHT, first + 150 * k, first + 150 * k + 2);
    ASSERT_TRUE(run.frames(frames));
}

}  // namespace

TEST(FlightCraft, AcceleratesToTopSpeed) {
    TempWorkFolder folder;
    GameRun run;
    Game& g = run.game();
    EnterFlight(g);
    FlyUnhurried(run, kGoFrame + 2000);
    ASSERT_LE(g.flight.stillFrames, kStillLimitFrames);
    EXPECT_NEAR(g.flight.craftSpeed, -16.0, 1e-9);
    EXPECT_GT(g.flight.craftSpeed, -16.0);  // approached, never passed
    char shown[32];
    snprintf(shown, sizeof shown, "%06.2f", SpeedKmh(g.flight));
    EXPECT_STREQ(shown, "309.66");
    // The distance is the course flown since GO.
    EXPECT_NEAR(g.flight.flightDistance, g.flight.courseY, 1e-6);
}

TEST(FlightCraft, FirstRunSlidesInFromTheLeftWall) {
    TempWorkFolder folder;
    GameRun run;
    Game& g = run.game();
    EnterFlight(g);
    ASSERT_TRUE(run.frames(1));
    EXPECT_EQ(g.flight.craftX, 0.0);
    EXPECT_EQ(g.flight.sideVelocity, 2.5555555555555554);
    ASSERT_TRUE(run.frames(kGoFrame - 2));
    EXPECT_GT(g.flight.craftX, 120.0);
    EXPECT_LT(g.flight.craftX, 580.0);
}

TEST(FlightCraft, LevelGrowsEvery2000MetresUpTo10) {
    TempWorkFolder folder;
    GameRun run;
    Game& g = run.game();
    FlightState& f = g.flight;
    auto atMetres = [&](double metres) {
        f.flightDistance = -metres / metresPerUnit;
        TopOfFrameUpdate(g);
        return f.level;
    };
    struct Case {
        double metres, level;
    } cases[] = {{0, 1},       {1999.99, 1},  {2000.01, 2},  {3999.99, 2}, {4000.01, 3},
                 {17999.99, 9}, {18000.01, 10}, {25000, 10}, {1e12, 10}};
    for (const Case& c : cases) EXPECT_EQ(atMetres(c.metres), c.level) << c.metres;

    // A whole run from 0 to 30000 m raises the signal at each of the nine
    // rises and never beyond 18000 m.
    f.level = 1;
    f.levelUpSignal = 0;
    std::vector<double> rises;
    for (double m = 0; m <= 30000; m += 10) {
        atMetres(m);
        if (f.levelUpSignal) rises.push_back(m);
        f.levelUpSignal = 0;  // as the level banner does when it ends
    }
    ASSERT_EQ(rises.size(), 9u);
    for (size_t i = 0; i < rises.size(); ++i) EXPECT_NEAR(rises[i], 2000.0 * (i + 1), 10.0) << i;

    // A DIF run keeps its level, whatever the distance.
    f.levelFixed = 1;
    f.level = 4;
    EXPECT_EQ(atMetres(19000), 4);
    EXPECT_EQ(f.levelUpSignal, 0);

    // The run's damage limit follows the MD setting, whatever the screen.
    const int limits[] = {100, 30, 10, 1};
    for (int md = 0; md < 4; ++md) {
        g.select.mdIndex = md;
        TopOfFrameUpdate(g);
        EXPECT_EQ(f.damageLimit, limits[md]);
    }
}

TEST(FlightCraft, SteeringAndNudging) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        int crashed, retireState;
        double sideVelocity, nudgeY;
    } cases[] = {
        {"right", {KEY_RIGHT}, 0, 0, 2.0, 0},
        {"left", {KEY_LEFT}, 0, 0, -2.0, 0},
        {"both arrows cancel", {KEY_LEFT, KEY_RIGHT}, 0, 0, 0, 0},
        {"up", {KEY_UP}, 0, 0, 0, -10.0},
        {"down", {KEY_DOWN}, 0, 0, 0, 10.0},
        {"crashed: no nudge, steering", {KEY_UP, KEY_RIGHT}, 1, 0, 2.0, 0},
        {"retiring: no nudge, steering", {KEY_DOWN, KEY_LEFT}, 0, 2, -2.0, 0},
    };
    for (const Case& c : cases) {
        TempWorkFolder folder;
        GameRun run;
        Game& g = run.game();
        EnterFlight(g);
        g.flight.steerX = 300;  // away from the walls
        g.flight.crashed = c.crashed;
        g.flight.retireState = c.retireState;
        for (int key : c.keys) run.hold(key, 1);
        ASSERT_TRUE(run.frames(1));
        EXPECT_NEAR(g.flight.sideVelocity, c.sideVelocity, 1e-12) << c.name;
        EXPECT_NEAR(g.flight.nudgeY, c.nudgeY, 1e-12) << c.name;
        EXPECT_NEAR(g.flight.craftY, 350 + c.nudgeY, 1e-12) << c.name;
        EXPECT_EQ(g.flight.craftX, g.flight.steerX) << c.name;
    }
}

TEST(FlightCraft, CrashCheckCutsDamageToTheLimit) {
    struct Case {
        int mdIndex, damage;
        int crashed, damageAfter;
    } cases[] = {{0, 99, 0, 99}, {0, 100, 1, 100}, {1, 37, 1, 30}, {2, 9, 0, 9}, {3, 1, 1, 1}};
    for (const Case& c : cases) {
        TempWorkFolder folder;
        GameRun run;
        Game& g = run.game();
        EnterFlight(g, {c.mdIndex, 0, 0, 1});
        g.flight.damage = c.damage;
        ASSERT_TRUE(run.frames(1));
        EXPECT_EQ(g.flight.crashed, c.crashed) << c.mdIndex << " " << c.damage;
        EXPECT_EQ(g.flight.damage, c.damageAfter) << c.mdIndex << " " << c.damage;
    }
}

TEST(FlightCraft, HitFrameShakesGlowsAndFlashes) {
    TempWorkFolder folder;
    GameRun run;
    Game& g = run.game();
    EnterFlight(g);
    ASSERT_TRUE(run.frames(250));  // in the countdown: the craft stands still
    g.flight.steerX = 300;
    g.flight.sideVelocity = 0;
    g.flight.nudgeY = 0;
    g.balls[0] = LaserBall{300, 390, 0, 0, 0.0, 0, 1};  // 40 below the craft
    ASSERT_TRUE(run.frames(1));

    EXPECT_EQ(g.flight.damage, 1);
    EXPECT_EQ(run.framesOf("PlaySound", "data/se/hit.wav 1 1"), (std::vector<long>{251}));
    // The body 5 pixels off, then twice the glow 4.5 pixels off (jitter 90).
    EXPECT_EQ(run.lines("DrawImagePivotScaled", 251),
              (std::vector<std::string>{"DrawImagePivotScaled data/image/Crasher4.png 304 347 30 30 1 1 0",
                                        "DrawImagePivotScaled data/image/Crasher4.png 297 354 30 30 1 1 0",
                                        "DrawImagePivotScaled data/image/Crasher4.png 297 354 30 30 1 1 0"}));
    const std::vector<std::string> blends = run.lines("SetBlendMode", 251);
    auto at = [&](const std::string& want) {
        for (size_t i = 0; i < blends.size(); ++i)
            if (blends[i] == want) return int(i);
        return -1;
    };
    const int body = at("SetBlendMode 0 254");  // 255 x sceneFade just below 1
    const int glow = at("SetBlendMode 2 229");
    const int overlay = at("SetBlendMode 2 91");
    ASSERT_GE(body, 0);
    EXPECT_EQ(glow, body + 1);
    EXPECT_EQ(overlay, body + 2);
    EXPECT_EQ(blends[body + 3], "SetBlendMode 0 0");
    const std::vector<std::string> images = run.lines("DrawImage", 251);
    ASSERT_FALSE(images.empty());
    EXPECT_EQ(images.back(), "DrawImage data/image/hitpng.png 0 0");
}

TEST(FlightCraft, ShakeTakesTwoDrawsInOrderScaledBySpeed) {
    TempWorkFolder folder;
    // The same seed gives the same draws: first read them, then shake.
    int a[3], b[3];
    {
        GameRun probe;
        for (int i = 0; i < 3; ++i) a[i] = RandomUpTo(360), b[i] = RandomUpTo(360);
    }
    GameRun run;
    FlightState& f = run.game().flight;
    const double speeds[] = {-8, -16, 0};
    for (int i = 0; i < 3; ++i) {
        f.craftSpeed = speeds[i];
        ShakeStep(run.game());
        const double r = speeds[i] / -16;
        EXPECT_EQ(f.shakeX, std::cos(a[i] * 3.14159265358979 / 180) * r) << i;
        EXPECT_EQ(f.shakeY, std::cos(b[i] * 3.14159265358979 / 180) * r) << i;
    }
    EXPECT_EQ(f.shakeX, 0.0);  // at rest
}
