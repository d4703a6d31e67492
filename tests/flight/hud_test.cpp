// The flight HUD: status, mode, best and remaining lines with the record
// jingle, the gauges, the countdown and GO rings; and the frame pacing on a
// clock the test controls.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "flight/steps.h"
#include "kit/core/kit_core.h"
#include "tests/support/flight_start_fixture.h"
#include "tests/support/game_fixture.h"

namespace {

// A run in the countdown: distance and speed stay as set, frame after frame.
void EnterBeforeGo(Game& g, int md, int actionRoll, int levelFixed, double level) {
    EnterFlight(g, {md, actionRoll, levelFixed, level});
    g.flight.steerX = 300;
}

std::vector<std::string> Texts(const GameRun& run, long frame, int x, int y) {
    std::vector<std::string> out;
    const std::string at = "PrintTextWithFont " + std::to_string(x) + " " + std::to_string(y) + " ";
    for (const std::string& l : run.lines("PrintTextWithFont", frame))
        if (l.compare(0, at.size(), at) == 0) out.push_back(l.substr(at.size()));
    return out;
}

// Cells of the gauge whose boxes span y1..y2 that are lit (not grey).
int LitCells(const GameRun& run, long frame, int y1, int y2) {
    int lit = 0;
    for (const std::string& l : run.lines("DrawRect", frame)) {
        int x1, a, x2, b, fill;
        char colour[32];
        if (sscanf(l.c_str(), "DrawRect %d %d %d %d %31s %d", &x1, &a, &x2, &b, colour, &fill) != 6) continue;
        if (a == y1 && b == y2 && std::strcmp(colour, "30,30,30") != 0) ++lit;
    }
    return lit;
}

}  // namespace

TEST(FlightHud, StatusAndModeLinesAreFormattedExactly) {
    struct Case {
        const char* name;
        int md, actionRoll, levelFixed;
        double level, speed, distance;
        int damage;
        const char* status;
        const char* mode;
    } cases[] = {
        {"RollPlay", 0, 0, 0, 1, -16, -1000, 5,
         "255,255,255 0 \"ダメージ：05 : スピード：309.66km/h 飛行距離：89.60m DIF：Lv.1\"",
         "0,255,0 11 \"ROLL PLAY MODE  MD:100  1回目\""},
        {"ActionRoll", 2, 1, 0, 1, 0, 0, 0,
         "255,255,255 0 \"ダメージ：00 : スピード：000.00km/h 飛行距離：0.00m DIF：Lv.1\"",
         "255,255,0 11 \"ACTION ROLL MODE  MD:10  1回目\""},
        {"DIF", 1, 0, 1, 7, -8, -100000, 29,
         "255,255,255 0 \"ダメージ：29 : スピード：154.83km/h 飛行距離：8960.00m DIF：Lv.7\"",
         "0,255,255 11 \"DIF Lv.7 MODE  MD:30  1回目\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempWorkFolder folder;
        GameRun run;
        Game& g = run.game();
        EnterBeforeGo(g, c.md, c.actionRoll, c.levelFixed, c.level);
        g.flight.craftSpeed = c.speed;
        g.flight.flightDistance = c.distance;
        g.flight.damage = c.damage;
        ASSERT_TRUE(run.frames(1));
        EXPECT_EQ(Texts(run, 1, 6, 3), std::vector<std::string>{c.status});
        EXPECT_EQ(Texts(run, 1, 6, 530), std::vector<std::string>{c.mode});
        // The run-start banner carries the same mode text, off the right edge
        // in the first frame.
        EXPECT_EQ(Texts(run, 1, 800, 243).size(), 1u);
    }
}

TEST(FlightHud, ModeLineHiddenWhileCrashedOrRetiring) {
    TempWorkFolder folder;
    GameRun run;
    Game& g = run.game();
    EnterBeforeGo(g, 0, 0, 0, 1);
    g.flight.retireState = 2;
    ASSERT_TRUE(run.frames(1));
    g.flight.retireState = 0;
    g.flight.damage = 100;
    ASSERT_TRUE(run.frames(1));
    EXPECT_TRUE(run.lines("PrintTextWithFont 6 530").empty());
    EXPECT_EQ(run.lines("PrintTextWithFont 6 3").size(), 2u);
    EXPECT_EQ(run.lines("PrintTextWithFont 350 30").size(), 2u);
}

// The distance still missing to the best, or once it is reached the blinking
// record line with the jingle, played once per run.
TEST(FlightHud, RemainingLineAgainstRecordLine) {
    const double flown = 1000 * metresPerUnit;  // of flightDistance -1000
    struct Case {
        const char* name;
        double best, distance;
        const char* line;
        bool record;
    } cases[] = {
        {"just above", std::nextafter(flown, 1e9), -1000, "255,150,150 0 \"最高最終距離まであと：0.00m\"", false},
        {"exactly the best", flown, -1000, "255,255,0 0 \"記録更新中!! +0.00m\"", true},
        {"beyond the best", 50, -1000, "255,255,0 0 \"記録更新中!! +39.60m\"", true},
        {"never played", 0, 0, "255,255,0 0 \"記録更新中!! +0.00m\"", true},
        {"123.45 with 100 flown", 123.45, -100 / metresPerUnit, "255,150,150 0 \"最高最終距離まであと：23.45m\"",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempWorkFolder folder;
        GameRun run;
        Game& g = run.game();
        EnterBeforeGo(g, 0, 0, 0, 1);
        g.records.bestDistance[0] = c.best;
        g.flight.flightDistance = c.distance;
        ASSERT_TRUE(run.frames(5));
        const int x = c.record ? 400 : 350;
        EXPECT_EQ(Texts(run, 5, x, 50), std::vector<std::string>{c.line});
        EXPECT_EQ(run.framesOf("PlaySound", "data/se/high.wav 1 1"), c.record ? std::vector<long>{1} : std::vector<long>{});
    }
}

TEST(FlightHud, RecordJingleAgainAfterARunReset) {
    TempWorkFolder folder;
    GameRun run;
    Game& g = run.game();
    EnterBeforeGo(g, 0, 0, 0, 1);
    ASSERT_TRUE(run.frames(3));
    ResetRun(g, Restart);
    ASSERT_TRUE(run.frames(3));
    EXPECT_EQ(run.framesOf("PlaySound", "data/se/high.wav 1 1"), (std::vector<long>{1, 4}));
}

TEST(FlightHud, Gauges) {
    struct Case {
        int md, damage;
        double speed;
        int speedCells, damageCells;
    } cases[] = {
        {3, 1, 0, 0, 30},        // MD 1: one hit lights every damage cell
        {3, 0, -16, 30, 0},      // top speed lights every speed cell
        {0, 50, -8, 15, 15},     //
        {0, 1, -0.6, 1, 1},      // 0.3 of a damage cell is more than cell 0
        {1, 29, -30, 30, 29},    // a dash beyond the top speed
        {2, 10, -0.53, 0, 30},   // 0.99 of a speed cell lights none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "MD index " << c.md << " damage " << c.damage << " speed " << c.speed);
        TempWorkFolder folder;
        GameRun run;
        Game& g = run.game();
        EnterBeforeGo(g, c.md, 0, 0, 1);
        g.flight.damage = c.damage;
        g.flight.craftSpeed = c.speed;
        ASSERT_TRUE(run.frames(1));
        EXPECT_EQ(LitCells(run, 1, 26, 46), c.speedCells);
        EXPECT_EQ(LitCells(run, 1, 55, 65), c.damageCells);
    }
    // The colours run from blue to cyan and from yellow to red.
    TempWorkFolder folder;
    GameRun run;
    EnterBeforeGo(run.game(), 3, 0, 0, 1);
    run.game().flight.damage = 1;
    run.game().flight.craftSpeed = -16;
    ASSERT_TRUE(run.frames(1));
    EXPECT_EQ(run.framesOf("DrawRect", "10 26 15 46 0,0,255 1").size(), 1u);
    EXPECT_EQ(run.framesOf("DrawRect", "300 26 305 46 0,246,255 1").size(), 1u);
    EXPECT_EQ(run.framesOf("DrawRect", "10 55 15 65 255,255,0 1").size(), 1u);
    EXPECT_EQ(run.framesOf("DrawRect", "300 55 305 65 255,8,0 1").size(), 1u);
}

TEST(FlightHud, CountdownRingAndGoSign) {
    TempWorkFolder folder;
    GameRun run;
    Game& g = run.game();
    FlightState& f = g.flight;
    f.sceneFade = f.countdownFade = 1;

    struct Ring {
        int value, ticks;
        size_t dots;
    } rings[] = {{3, 1, 0}, {3, 2, 0}, {2, 3, 1}, {1, 59, 19}, {1, 60, 20}};
    for (const Ring& r : rings) {
        f.countdownValue = r.value;
        f.countdownTicks = r.ticks;
        run.clearTrace();
        CountdownDisplayStep(g);
        const std::string digit = "255,255,255 3 \"" + std::to_string(r.value) + "\"";
        EXPECT_EQ(Texts(run, -1, 341, 259), std::vector<std::string>{digit});
        EXPECT_EQ(run.lines("DrawImageRotated data/image/321.png").size(), r.dots) << r.ticks;
        if (r.dots > 0) {
            EXPECT_EQ(run.lines("DrawImageRotated data/image/321.png")[0],
                      "DrawImageRotated data/image/321.png 350 225 1 0");
        }
    }

    // After GO the sign stays on the course where GO was given.
    struct Go {
        double courseY;
        bool shown;
        int y;
    } gos[] = {{0, true, 259}, {-100, true, 359}, {-749.9, true, 1008}, {-750, false, 0}, {-5000, false, 0}};
    f.countdownValue = 0;
    for (const Go& s : gos) {
        f.courseY = s.courseY;
        run.clearTrace();
        CountdownDisplayStep(g);
        const auto texts = run.lines("PrintTextWithFont");
        const auto dots = run.lines("DrawImageRotated data/image/321.png");
        if (!s.shown) {
            EXPECT_TRUE(texts.empty() && dots.empty()) << s.courseY;
            continue;
        }
        EXPECT_EQ(texts, std::vector<std::string>{"PrintTextWithFont 333 " + std::to_string(s.y) +
                                                  " 255,255,255 3 \"GO\""});
        ASSERT_EQ(dots.size(), 20u);
        EXPECT_EQ(dots[0], "DrawImageRotated data/image/321.png 350 " + std::to_string(s.y - 34) + " 1 0");
        // All twenty in the countdown's own blend.
        EXPECT_EQ(run.lines("SetBlendMode"), std::vector<std::string>{"SetBlendMode 1 255"});
    }
}

TEST(FlightHud, LevelBannerSlidesInAndEnds) {
    TempWorkFolder folder;
    GameRun run;
    Game& g = run.game();
    FlightState& f = g.flight;
    f.sceneFade = 1;
    f.level = 3;
    f.levelUpSignal = 1;
    int ended = 0;
    for (int call = 1; call <= 300 && !ended; ++call) {
        run.clearTrace();
        LevelBannerStep(g);
        EXPECT_EQ(run.lines("PrintTextWithFont").size(), 1u) << "drawn also in the last frame";
        if (call == 120) {
            EXPECT_EQ(Texts(run, -1, 150, 247), std::vector<std::string>{"255,255,255 4 \"Lv.3\""});
        }
        if (f.levelUpSignal == 0) ended = call;
    }
    EXPECT_GE(ended, 125);
    EXPECT_LE(f.levelBannerPos, 0.1);
    EXPECT_EQ(f.levelBannerFrames, 0);
    run.clearTrace();
    LevelBannerStep(g);
    EXPECT_TRUE(run.trace().empty());
}

namespace {

// A display faster than 60 Hz and a clock that moves a little with every
// read, so the pacing's own waiting shows in the counts.
class PacedBackend : public VirtualBackend {
public:
    static constexpr int64_t kFrameWork = 4000;
    static constexpr int64_t kReadCost = 10;

    int present(const uint32_t* pixels, int width, int height) override {
        int r = VirtualBackend::present(pixels, width, height);
        clock_ += kFrameWork;
        if (frame() == lateFrame) clock_ += lateBy;
        return r;
    }
    int64_t nowMicros() override {
        ++reads;
        clock_ += kReadCost;
        return clock_;
    }
    void sleepMicros(int64_t us) override {
        ++sleeps;
        slept += us;
        clock_ += us;
    }
    int64_t clock() const { return clock_; }

    long lateFrame = -1;
    int64_t lateBy = 0;
    long reads = 0, sleeps = 0;
    int64_t slept = 0;

private:
    int64_t clock_ = 1000000;
};

}  // namespace

TEST(FlightHud, FramePacingHoldsTheScheduleAndSleeps) {
    TempWorkFolder folder;
    PacedBackend backend;
    backend.lateFrame = 20;
    backend.lateBy = 50000;  // three periods lost in one frame
    KitUseBackend(&backend);
    auto game = std::make_unique<Game>();
    Game& g = *game;
    StartUp(g);
    EnterBeforeGo(g, 0, 0, 0, 1);

    const int64_t first = g.shell.frameDeadline;
    for (long frame = 1; frame <= 40; ++frame) {
        SCOPED_TRACE(frame);
        const int64_t deadline = g.shell.frameDeadline;
        const long sleepsBefore = backend.sleeps, readsBefore = backend.reads;
        ASSERT_TRUE(RunFrame(g));
        // The schedule advances by one period per frame, whatever happened.
        EXPECT_EQ(g.shell.frameDeadline, first + frame * 16666);
        const long sleeps = backend.sleeps - sleepsBefore;
        const long reads = backend.reads - readsBefore;
        if (frame >= 20 && frame <= 22) {
            // Made up: the late frame and the next two pass at once.
            EXPECT_EQ(sleeps, 0);
            EXPECT_EQ(reads, 1);
            EXPECT_GT(backend.clock(), deadline);
            continue;
        }
        // Otherwise the frame ends right at its deadline, having slept for
        // all but the last stretch (the frame after the catch-up has less
        // than that stretch left and only spins).
        EXPECT_GE(backend.clock(), deadline);
        EXPECT_LT(backend.clock(), deadline + PacedBackend::kReadCost);
        EXPECT_EQ(sleeps, frame == 23 ? 0 : 1);
        EXPECT_LE(reads, 2000 / PacedBackend::kReadCost + 3);
    }
    // Most of the waiting was sleep, not spinning.
    EXPECT_GT(backend.slept, 36 * (16666 - PacedBackend::kFrameWork - 2000 - 100));

    KitEnd();
    KitUseBackend(nullptr);
}
