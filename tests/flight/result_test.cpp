// The result overlay of a crashed run at rest.
#include <algorithm>
#include <cmath>

#include "flight/steps.h"
#include "tests/support/game_fixture.h"

namespace {

// A crashed craft already at rest 10000 units up the course (896.00 m): the
// first frame is the first result frame.
void CrashedAtRest(Game& g, double nudgeY) {
    g.shell.Scene = SceneFlight;
    g.flight.frameCount = 0;
    g.flight.playCounted = 0;
    FlightState& f = g.flight;
    f.countdownValue = 0;
    f.sceneFade = 1;
    f.craftSpeed = 0;
    f.courseY = f.flightDistance = f.lastCourseY = -10000;
    f.steerX = 300;
    f.nudgeY = nudgeY;
    f.damage = 100;
}

// The line just before the first line of the frame that is exactly want.
std::string LineBefore(const GameRun& run, long frame, const std::string& want) {
    const std::string line = std::to_string(frame) + " " + want;
    const auto& t = run.trace();
    auto it = std::find(t.begin(), t.end(), line);
    return it == t.end() || it == t.begin() ? "" : *(it - 1);
}

}  // namespace

TEST(FlightResult, OverlayOfTheFirstResultFrames) {
    struct Case {
        const char* name;
        double best;
        double nudgeY;
        int lineY;
        bool highScore;
        const char* bestFrame1;
        const char* bestFrame2;
    } cases[] = {
        {"new best", 0, 0, 350, true, "0.00", "896.00"},
        {"equal to the best, craft nudged", 10000 * metresPerUnit, 50, 395, false, "896.00", "896.00"},
        {"short of the best", 1000, 0, 350, false, "1000.00", "1000.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempWorkFolder folder;
        GameRun run;
        Game& g = run.game();
        g.records.bestDistance[0] = c.best;
        CrashedAtRest(g, c.nudgeY);
        ASSERT_TRUE(run.frames(1));
        ASSERT_EQ(g.flight.recordsSaved, 1);

        const std::string y = std::to_string(c.lineY);
        for (int thickness = 3; thickness >= 1; --thickness) {
            const std::string t = std::to_string(thickness);
            EXPECT_EQ(run.framesOf("DrawSegment", "0 " + y + " 430 " + y + " 255,180,0 " + t), std::vector<long>{1});
            EXPECT_EQ(run.framesOf("DrawSegment", "650 " + y + " 700 " + y + " 255,180,0 " + t),
                      std::vector<long>{1});
        }
        EXPECT_EQ(run.framesOf("PrintTextWithFont",
                               "450 " + std::to_string(c.lineY - 8) + " 255,180,0 1 \"最終飛行距離：896.00m\""),
                  std::vector<long>{1});
        EXPECT_EQ(run.framesOf("PrintTextWithFont", "262 265 255,255,255 0 \"最終飛行距離：896.00m\""),
                  std::vector<long>{1});
        EXPECT_EQ(run.framesOf("PrintTextWithFont", "437 255 255,255,0 2 \"HIGH SCORE !!\"").size(),
                  c.highScore ? 1u : 0u);
        EXPECT_EQ(run.framesOf("PrintTextWithFont", "305 415 255,255,255 11 \"Enter To Return\""),
                  std::vector<long>{1});
        // The first frame dims at a tenth of the full 155.
        EXPECT_EQ(LineBefore(run, 1, "DrawRect 0 0 700 550 0,0,0 1"), "1 SetBlendMode 1 15");

        ASSERT_TRUE(run.frames(21));
        EXPECT_EQ(run.lines("PrintTextWithFont 305 415").size(), 22u) << "drawn in every result frame";
        EXPECT_NEAR(g.flight.resultFade, 1 - std::pow(0.9, 22), 1e-12);
        EXPECT_EQ(run.lines("PlaySound data/se/clear.wav").size(), 1u);
        EXPECT_EQ(run.lines("RecordFileWrite").size(), 1u);
        // The HUD beneath is drawn before the records: a new best shows in
        // the best line from the second result frame on.
        for (long frame : {1L, 2L})
            EXPECT_EQ(run.lines("PrintTextWithFont 350 30", frame),
                      std::vector<std::string>{"PrintTextWithFont 350 30 255,255,255 0 \"最高最終距離：" +
                                               std::string(frame == 1 ? c.bestFrame1 : c.bestFrame2) + "m\""});
    }
}

// A damaged record file can hold any bit pattern as a best: it is only
// printed and compared, and a run still ends and is recorded.
TEST(FlightResult, DamagedBestsAreHarmless) {
    struct Case {
        double best;
        bool newBest;
    } cases[] = {{std::nan(""), false}, {1e308, false}, {-1e308, true}, {-INFINITY, true}, {INFINITY, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.best);
        TempWorkFolder folder;
        GameRun run;
        Game& g = run.game();
        g.records.bestDistance[0] = c.best;
        CrashedAtRest(g, 0);
        ASSERT_TRUE(run.frames(3));
        EXPECT_EQ(g.flight.newBest, c.newBest ? 1 : 0);
        EXPECT_EQ(g.records.distanceHistory[0][1], 10000 * metresPerUnit);
        EXPECT_EQ(run.lines("PrintTextWithFont 350 30").size(), 3u);
        EXPECT_EQ(run.lines("PrintTextWithFont 350 50").size() + run.lines("PrintTextWithFont 400 50").size(), 3u);
    }
}
