// The ends of a run: crash to rest, retirement with R and M, the records
// they write (in memory and on disk) and the run reset that follows.
#include <cmath>
#include <cstring>
#include <memory>

#include "flight/steps.h"
#include "tests/support/flight_start_fixture.h"
#include "tests/support/game_fixture.h"

namespace {

const DateTime kStart{2026, 3, 4, 5, 6, 7};
constexpr double kCourseAtStart = -10000;  // far enough for the pit and the marker guards

VirtualBackend::Options Options() {
    VirtualBackend::Options o;
    o.start = kStart;
    return o;
}

// What the mode select sets when it hands over to the flight.
void EnterFlight(Game& g, int md, int actionRoll) { EnterFlight(g, PlaySetting{md, actionRoll, 0, 1}); }

// Past GO at the given speed, the craft on its resting line at x 300.
void Fly(Game& g, double speed, double courseY = kCourseAtStart) {
    FlightState& f = g.flight;
    f.countdownValue = 0;
    f.countdownTicks = 0;
    f.craftSpeed = speed;
    f.courseY = f.flightDistance = f.lastCourseY = courseY;
    f.steerX = 300;
    f.sideVelocity = 0;
    f.nudgeY = 0;
}

bool SameDate(const DateTime& a, const DateTime& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string Bytes(const RecordFile& r) { return std::string(reinterpret_cast<const char*>(&r), sizeof r); }

DateTime NowOf(GameRun& run) { return AddSeconds(kStart, run.backend().nowMicros() / 1000000); }

// One hit short of the limit, and a laser ball right on the spot where the
// craft will be in the next frame at top speed: that frame's ball step hits.
void LastHitNextFrame(Game& g) {
    FlightState& f = g.flight;
    f.damage = f.damageLimit - 1;
    LaserBall& b = g.balls[0];
    b = LaserBall{};
    b.x = Trunc(f.steerX);
    b.y = Trunc(f.craftBaseY + f.courseY + f.topSpeed);
    b.active = 1;
}

void PitUnderTheCraft(Game& g) {
    FlightState& f = g.flight;
    f.damage = f.damageLimit - 1;
    f.pitX = f.steerX;
    f.pitY = f.craftBaseY + f.craftSpeed;  // lands on the craft after this frame's advance
}

void AtBest(Game& g) {
    // At rest the craft does not move, so the final distance is known now.
    g.records.bestDistance[0] = std::fabs(kCourseAtStart) * metresPerUnit;
    g.records.bestDate[0] = DateTime{1999, 1, 2, 3, 4, 5};
}

enum class End { None, Retired, Normal };
constexpr long kFirstRestFrame = 0;  // the first frame that ends crashed below 0.009 km/h

struct Hold {
    int key;
    long first, last;
};

struct EndCase {
    const char* name;
    int md, actionRoll;
    double speed;
    bool crashedAtStart;
    bool inCountdown;
    void (*setUp)(Game&);
    Hold keys[2];
    long frames;
    // Expected.
    End end;
    long writeFrame;
    bool newBest;
    int32_t scene;
    int32_t playCount;
};

struct Written {
    long frame = -1;
    std::unique_ptr<RecordFile> image;
    double metres = 0;
    int32_t newBest = 0;
    DateTime date{};
};

}  // namespace

TEST(FlightEnd, EndsOfARun) {
    const EndCase cases[] = {
        {"crash glides to rest", 0, 0, -16, true, false, nullptr, {}, 150, End::Normal, kFirstRestFrame, true,
         SceneFlight, 1},
        {"crash at exactly the best", 0, 0, 0, true, false, AtBest, {}, 5, End::Normal, 1, false, SceneFlight, 1},
        {"R while flying", 0, 0, -16, false, false, nullptr, {{KEY_R, 1, 1}}, 70, End::Retired, 61, false,
         SceneFlight, 2},
        {"M from ActionRoll", 1, 1, -16, false, false, nullptr, {{KEY_M, 1, 1}}, 70, End::Retired, 61, false,
         SceneModeSelect, 1},
        {"R and M together", 0, 0, -16, false, false, nullptr, {{KEY_R, 1, 1}, {KEY_M, 1, 1}}, 70, End::Retired, 61,
         false, SceneFlight, 2},
        {"R in the countdown", 0, 0, -16, false, true, nullptr, {{KEY_R, 1, 60}}, 60, End::None, -1, false,
         SceneFlight, 1},
        {"M in the countdown", 0, 0, -16, false, true, nullptr, {{KEY_M, 1, 60}}, 60, End::None, -1, false,
         SceneFlight, 1},
        {"R and M when the pit stopped the craft", 2, 1, -16, false, false, PitUnderTheCraft,
         {{KEY_R, 1, 1}, {KEY_M, 1, 1}}, 5, End::None, -1, false, SceneFlight, 1},
        {"R held while the crash slows", 0, 0, -16, true, false, nullptr, {{KEY_R, 1, 400}}, 150, End::Normal,
         kFirstRestFrame, true, SceneFlight, 2},
        {"RETURN held at rest", 0, 0, 0, true, false, nullptr, {{KEY_RETURN, 1, 2}}, 2, End::Normal, 1, true,
         SceneModeSelect, 1},
        {"a hit reaches the limit in the R frame", 0, 0, -16, false, false, LastHitNextFrame, {{KEY_R, 1, 1}}, 150,
         End::Normal, kFirstRestFrame, true, SceneFlight, 1},
    };

    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempWorkFolder folder;
        GameRun run(Options());
        Game& g = run.game();
        EnterFlight(g, c.md, c.actionRoll);
        if (!c.inCountdown) Fly(g, c.speed);
        g.flight.craftSpeed = c.speed;
        g.flight.damageLimit = g.select.MDs[c.md];
        if (c.crashedAtStart) g.flight.damage = g.flight.damageLimit;
        if (c.setUp) c.setUp(g);
        for (const Hold& h : c.keys)
            if (h.key) run.backend().holdKey(h.key, h.first, h.last);
        const int slot = CurrentSlot(g);
        const double bestBefore = g.records.bestDistance[slot];
        const DateTime bestDateBefore = g.records.bestDate[slot];

        Written w;
        long firstRest = -1;
        for (long frame = 1; frame <= c.frames; ++frame) {
            ASSERT_TRUE(run.frames(1));
            const FlightState& f = g.flight;
            if (firstRest < 0 && f.crashed == 1 && SpeedKmh(f) < 0.009) firstRest = frame;
            const size_t writes = run.lines("RecordFileWrite", frame).size();
            if (writes == 0) continue;
            EXPECT_EQ(writes, 1u) << "frame " << frame;
            EXPECT_EQ(w.frame, -1) << "written twice, again in frame " << frame;
            w.frame = frame;
            w.image.reset(new RecordFile(g.records));
            // A craft at rest from the start has its distance now; RETURN
            // resets the run in the frame it is recorded.
            w.metres = c.speed == 0 ? std::fabs(kCourseAtStart) * metresPerUnit : MetresFlown(f);
            w.newBest = !run.lines("PrintTextWithFont 437 255", frame).empty();  // "HIGH SCORE !!"
            w.date = NowOf(run);
            EXPECT_TRUE(folder.read(kRecordFileName) == Bytes(g.records)) << "the file on disk is not the image";
        }

        const long expectedWrite =
            c.end == End::None ? -1 : c.writeFrame == kFirstRestFrame ? firstRest : c.writeFrame;
        EXPECT_EQ(w.frame, expectedWrite);
        EXPECT_EQ(g.shell.Scene, c.scene);
        EXPECT_EQ(g.records.playCount[slot], c.playCount);
        for (int s = 0; s < kRecordSlotCount; ++s)
            if (s != slot) {
                EXPECT_EQ(g.records.playCount[s], 0) << "slot " << s;
                EXPECT_EQ(g.records.playDate[s][0].year + g.records.playDate[s][1].year, 0) << "slot " << s;
            }

        if (c.end == End::None) {
            EXPECT_EQ(g.records.playDate[slot][1].year, 0);
            EXPECT_EQ(g.flight.retireState, 0);
            EXPECT_FALSE(folder.exists(kRecordFileName));
            continue;
        }
        ASSERT_TRUE(w.image);
        const RecordFile& r = *w.image;
        EXPECT_EQ(r.playCount[slot], 1);
        EXPECT_TRUE(SameDate(r.playDate[slot][1], w.date));
        EXPECT_NE(r.playDate[slot][1].year, 0);
        EXPECT_EQ(r.distanceHistory[slot][0], 0.0);
        EXPECT_EQ(r.playDate[slot][0].year, 0);
        if (c.end == End::Retired) {
            EXPECT_EQ(r.distanceHistory[slot][1], 0.0);
            EXPECT_EQ(r.bestDistance[slot], bestBefore);
            EXPECT_EQ(r.totalDistance, 0.0);
            continue;
        }
        EXPECT_GT(w.metres, 0.0);
        EXPECT_EQ(r.distanceHistory[slot][1], w.metres);
        EXPECT_EQ(r.totalDistance, w.metres);
        EXPECT_EQ(w.newBest, c.newBest ? 1 : 0);
        EXPECT_EQ(r.bestDistance[slot], c.newBest ? w.metres : bestBefore);
        EXPECT_TRUE(SameDate(r.bestDate[slot], c.newBest ? w.date : bestDateBefore));
        EXPECT_EQ(r.bestPlayNumber[slot], c.newBest ? 1 : 0);
    }
}

// R while flying: the retire image crosses in 60 frames, the run is recorded
// as retired in the 61st, and the next run starts its countdown at once as
// the next play, without the run-start banner. M takes one frame more of
// the image and leaves to the mode select.
TEST(FlightEnd, RetirementTimelines) {
    struct Case {
        int key;
        size_t imageFrames;
        int32_t scene;
    } cases[] = {{KEY_R, 60, SceneFlight}, {KEY_M, 61, SceneModeSelect}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        TempWorkFolder folder;
        GameRun run(Options());
        Game& g = run.game();
        EnterFlight(g, 0, 0);
        Fly(g, -16);
        // A ball on the screen, away from the craft: it moves and leaves a
        // trail before the key is read.
        g.balls[7] = LaserBall{600, Trunc(kCourseAtStart) + 100, 0, 0, 0.0, 0, 1};
        run.backend().holdKey(c.key, 1, 1);
        ASSERT_TRUE(run.frames(1));
        EXPECT_EQ(g.balls[7].active, 0);
        EXPECT_EQ(g.trails[0].active, 1);
        EXPECT_GT(SpeedKmh(g.flight), 0.009);  // the craft glides on while retiring

        ASSERT_TRUE(run.frames(60));
        EXPECT_EQ(run.lines("DrawImageRotated data/image/retire.png").size(), c.imageFrames);
        EXPECT_EQ(run.framesOf("PlaySound", "data/se/return.wav 1 1"), std::vector<long>{61});
        EXPECT_EQ(run.framesOf("RecordFileWrite", ""), std::vector<long>{61});
        EXPECT_EQ(g.shell.Scene, c.scene);
        EXPECT_EQ(g.flight.retireState, 0);
        EXPECT_EQ(g.flight.craftSpeed, 0.0);
        EXPECT_EQ(g.flight.countdownValue, 3);
        EXPECT_EQ(g.flight.releaseOffset, -1000.0);
        if (c.key == KEY_M) {
            EXPECT_EQ(g.flight.frameCount, 0.0);
            EXPECT_EQ(g.select.enterGuard, 1);
            EXPECT_EQ(g.flight.actionRoll, 0);
            continue;
        }
        EXPECT_EQ(g.flight.playCounted, 0);
        const double bannerAtRestart = g.flight.bannerFade;
        ASSERT_TRUE(run.frames(1));
        EXPECT_EQ(g.records.playCount[0], 2);
        EXPECT_EQ(g.flight.frameCount, 121.0);
        EXPECT_EQ(run.framesOf("PlaySound", "data/se/321.wav 1 1"), std::vector<long>{62});
        EXPECT_EQ(run.framesOf("PrintTextWithFont", "6 530 0,255,0 11 \"ROLL PLAY MODE  MD:100  2回目\""),
                  std::vector<long>{62});
        ASSERT_TRUE(run.frames(30));
        EXPECT_LT(g.flight.bannerFade, bannerAtRestart);
    }
}

// R held while the crashed craft slows: the records and the result overlay
// come in the first frame below 0.009 km/h, the restart in the next one.
TEST(FlightEnd, RHeldThroughTheGlideRestartsAfterOneResultFrame) {
    TempWorkFolder folder;
    GameRun run(Options());
    Game& g = run.game();
    EnterFlight(g, 0, 0);
    Fly(g, -16);
    g.flight.damage = 100;
    run.backend().holdKey(KEY_R, 1, 1000);
    long rest = -1;
    for (long frame = 1; frame <= 200 && rest < 0; ++frame) {
        ASSERT_TRUE(run.frames(1));
        if (g.flight.recordsSaved) rest = frame;
    }
    ASSERT_GT(rest, 1);
    const auto enterText = "305 415 255,255,255 11 \"Enter To Return\"";
    EXPECT_EQ(run.framesOf("PrintTextWithFont", enterText), std::vector<long>{rest});
    EXPECT_EQ(run.framesOf("PlaySound", "data/se/clear.wav 1 1"), std::vector<long>{rest});
    ASSERT_TRUE(run.frames(2));
    EXPECT_EQ(run.framesOf("PlaySound", "data/se/return.wav 1 1"), std::vector<long>{rest + 1});
    EXPECT_EQ(run.framesOf("PrintTextWithFont", enterText), std::vector<long>{rest});
    EXPECT_EQ(g.flight.crashed, 0);
    EXPECT_EQ(g.flight.frameCount, 121.0);
    EXPECT_EQ(g.records.playCount[0], 2);
    EXPECT_EQ(run.lines("RecordFileWrite").size(), 1u);
}

// The hit that reaches the limit comes after the R press in the same frame:
// the retirement starts, the next crash check cancels it.
TEST(FlightEnd, HitInTheRFrameCancelsTheRetirementNextFrame) {
    TempWorkFolder folder;
    GameRun run(Options());
    Game& g = run.game();
    EnterFlight(g, 3, 0);  // MD 1: one hit is the limit
    g.flight.damageLimit = 1;
    Fly(g, -16);
    LastHitNextFrame(g);
    run.backend().holdKey(KEY_R, 1, 1);
    ASSERT_TRUE(run.frames(1));
    EXPECT_EQ(g.flight.damage, 1);
    EXPECT_EQ(g.flight.crashed, 0);
    EXPECT_EQ(g.flight.retireState, 1);
    ASSERT_TRUE(run.frames(1));
    EXPECT_EQ(g.flight.crashed, 1);
    EXPECT_EQ(g.flight.retireState, 0);
    EXPECT_EQ(run.lines("DrawImageRotated data/image/retire.png").size(), 1u);
}

TEST(FlightEnd, The101stPlayShiftsTheHistoryWindow) {
    TempWorkFolder folder;
    GameRun run(Options());
    Game& g = run.game();
    const int slot = 55;  // ActionRoll, MD 10
    RecordFile& r = g.records;
    r.playCount[slot] = 100;
    for (int i = 1; i <= 100; ++i) r.distanceHistory[slot][i] = i;
    EnterFlight(g, 2, 1);
    Fly(g, 0);
    g.flight.damage = 10;
    ASSERT_TRUE(run.frames(1));
    ASSERT_EQ(g.flight.recordsSaved, 1);
    const double d = std::fabs(kCourseAtStart) * metresPerUnit;
    EXPECT_EQ(r.playCount[slot], 101);
    EXPECT_EQ(r.historyOffset[slot], 1);
    EXPECT_EQ(r.distanceHistory[slot][0], 1.0);  // play 1
    EXPECT_EQ(r.distanceHistory[slot][99], 100.0);
    EXPECT_EQ(r.distanceHistory[slot][100], d);
    EXPECT_TRUE(SameDate(r.playDate[slot][100], NowOf(run)));
    EXPECT_EQ(r.bestPlayNumber[slot], 101);
    EXPECT_TRUE(folder.read(kRecordFileName) == Bytes(r));
}

// Restart and the return from the result state reset what they must and
// leave the rest; every reset plays the return sound.
TEST(FlightEnd, ResetVariantsTouchOnlyTheirFields) {
    TempWorkFolder folder;
    GameRun run(Options());
    Game& g = run.game();
    struct Case {
        ResetVariant variant;
        double frameCount;
        int32_t scene;
        int32_t playCounted, retireState;
        double craftSpeed, releaseOffset;
        int32_t actionRoll, enterGuard;
    } cases[] = {
        {Restart, 120, SceneFlight, 0, 0, 0.0, -1000.0, 1, 0},
        {RetireRestart, 120, SceneFlight, -1, 0, 0.0, -1000.0, 1, 0},  // its step clears playCounted
        {RetireToMenu, 0, SceneModeSelect, 1, 0, 0.0, -1000.0, 0, 1},
        {ReturnFromResult, 0, SceneModeSelect, 1, 2, -0.0001, -1000.5, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.variant));
        FlightState& f = g.flight;
        g.shell.Scene = SceneFlight;
        f.playCounted = 1;
        f.retireState = 2;
        f.retirePhase = 1;
        f.retireOffset = -800;
        f.retireVelocity = -50;
        f.craftSpeed = -0.0001;
        f.releaseOffset = -1000.5;
        f.actionRoll = 1;
        g.select.enterGuard = 0;
        g.select.selectPresence = 0.7;
        g.select.startRequested = 1;
        g.select.bestSumValid = 1;
        f.countdownValue = 0;
        f.damage = f.crashed = 1;
        f.courseY = f.flightDistance = -500;
        f.markerY = f.pitY = f.dashY = 20;
        f.markerMetres = 3000;
        f.recordsSaved = f.newBest = f.recordJinglePlayed = 1;
        f.resultFade = 0.5;
        f.stillFrames = f.oneSideFrames = 400;
        // Kept by every variant.
        f.steerX = 123;
        f.pitX = 222;
        f.pitTouched = f.markerPassed = 1;
        f.backgroundScrollY = 77;
        f.speedLimitSeconds = 12.5;
        f.bannerFade = 0.25;
        g.trails[5] = TrailSegment{1, 2, 3, 4, 10, 1};
        g.balls[3].active = 1;
        run.clearTrace();

        ResetRun(g, c.variant);
        EXPECT_EQ(f.frameCount, c.frameCount);
        EXPECT_EQ(g.shell.Scene, c.scene);
        if (c.playCounted >= 0) {
            EXPECT_EQ(f.playCounted, c.playCounted);
        }
        EXPECT_EQ(f.retireState, c.retireState);
        EXPECT_EQ(f.craftSpeed, c.craftSpeed);
        EXPECT_EQ(f.releaseOffset, c.releaseOffset);
        EXPECT_EQ(f.actionRoll, c.actionRoll);
        EXPECT_EQ(g.select.enterGuard, c.enterGuard);
        EXPECT_EQ(g.select.startRequested, c.enterGuard ? 0 : 1);
        EXPECT_EQ(g.select.selectPresence, c.enterGuard ? 0.0 : 0.7);
        EXPECT_EQ(f.retireOffset, c.retireState ? -800.0 : 0.0);
        EXPECT_EQ(f.retirePhase, c.retireState ? 1 : 0);

        EXPECT_EQ(f.countdownValue, 3);
        EXPECT_EQ(f.damage, 0);
        EXPECT_EQ(f.crashed, 0);
        EXPECT_EQ(f.courseY, 0.0);
        EXPECT_EQ(f.flightDistance, 0.0);
        EXPECT_EQ(f.markerY, 350.0);
        EXPECT_EQ(f.pitY, 350.0);
        EXPECT_EQ(f.dashY, 350.0);
        EXPECT_EQ(f.markerMetres, 0.0);
        EXPECT_EQ(f.recordsSaved + f.newBest + f.recordJinglePlayed, 0);
        EXPECT_EQ(f.resultFade, 0.0);
        EXPECT_EQ(f.stillFrames + f.oneSideFrames, 0);
        EXPECT_EQ(g.select.bestSumValid, 0);
        EXPECT_EQ(g.balls[3].active, 0);

        EXPECT_EQ(f.steerX, 123.0);
        EXPECT_EQ(f.pitX, 222.0);
        EXPECT_EQ(f.pitTouched + f.markerPassed, 2);
        EXPECT_EQ(f.backgroundScrollY, 77.0);
        EXPECT_EQ(f.speedLimitSeconds, 12.5);
        EXPECT_EQ(f.bannerFade, 0.25);
        EXPECT_EQ(g.trails[5].active, 1);
        EXPECT_EQ(run.lines("PlaySound"), std::vector<std::string>{"PlaySound data/se/return.wav 1 1"});
        EXPECT_TRUE(run.lines("RecordFileWrite").empty());
    }
}
