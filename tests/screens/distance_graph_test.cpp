// The distance graph: the window of plays it shows, retired plays, a best
// of 0, the wheel, the key repeat, the info box, and damaged records.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>

#include "tests/support/game_fixture.h"
#include "tests/support/screen_fixture.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Plays a run of the slot through the record operations a run uses.
void RecordPlay(RecordFile& r, int slot, double distance) {
    CountPlay(r, slot);
    AppendHistory(r, slot, distance);
    UpdateBest(r, slot, distance);
}

// Goes to the mode select screen with the given line and MD and opens the
// graph with SPACE; returns the number of the first graph frame.
long OpenGraph(GameRun& run, int cursor = 0, int md = 0) {
    EnterModeSelect(run, cursor, md);
    EXPECT_TRUE(run.frames(1));  // sets the play-mode flags of the line
    run.hold(KEY_SPACE, 1);
    EXPECT_TRUE(run.frames(1));
    EXPECT_EQ(run.game().shell.Scene, SceneDistanceGraph);
    return run.frame() + 1;
}

// What one graph frame drew.
struct Drawn {
    std::vector<std::string> labels;     // play numbers, left to right
    std::vector<std::string> distances;  // distance labels
    int orange = 0, dark = 0, grey = 0;  // segments by colour
    int points = 0, markers = 0;         // gsc.png and laserball.png draws
    std::vector<std::string> texts8;     // Font[8] texts
    std::string baseline;                // the last grey segment
};

std::string Quoted(const std::string& l) {
    const size_t q = l.find('"');
    return q == std::string::npos ? "" : l.substr(q + 1, l.size() - q - 2);
}

Drawn DrawnIn(const GameRun& run, long frame) {
    Drawn d;
    for (const std::string& l : run.lines("PrintTextWithFont", frame)) {
        if (l.find(" 255,255,255 9 ") != std::string::npos) d.labels.push_back(Quoted(l));
        if (l.find(" 255,100,0 9 ") != std::string::npos) d.distances.push_back(Quoted(l));
        if (l.find(" 8 \"") != std::string::npos) d.texts8.push_back(Quoted(l));
    }
    for (const std::string& l : run.lines("DrawSegment", frame)) {
        if (l.find(" 255,100,0 ") != std::string::npos) d.orange++;
        if (l.find(" 102,40,0 ") != std::string::npos) d.dark++;
        if (l.find(" 100,100,100 ") != std::string::npos) {
            d.grey++;
            d.baseline = l;
        }
    }
    for (const std::string& l : run.lines("DrawImageRotated", frame)) {
        d.points += l.find("gsc.png") != std::string::npos;
        d.markers += l.find("laserball.png") != std::string::npos;
    }
    return d;
}

bool Contains(const std::vector<std::string>& v, const std::string& s) {
    for (const std::string& x : v)
        if (x == s) return true;
    return false;
}

// Sounds of the graph keys in the frames from first on, as "frame name"
// with the frame counted from 1.
std::vector<std::string> KeySounds(const GameRun& run, long first) {
    std::vector<std::string> out;
    for (const char* name : {"gscup", "gscdown", "gsch", "seler"}) {
        const std::string rest = std::string("data/se/") + name + ".wav 1 1";
        for (long f : run.framesOf("PlaySound", rest))
            if (f >= first) out.push_back(std::to_string(f - first + 1) + " " + name);
    }
    std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
        return std::stol(a) != std::stol(b) ? std::stol(a) < std::stol(b) : a < b;
    });
    return out;
}

class GraphTest : public ::testing::Test {
protected:
    TempWorkFolder folder;
};

}  // namespace

TEST_F(GraphTest, ShowsTheLastHundredPlaysByTheirNumbers) {
    struct Case {
        int plays;
        int firstLabel, lastLabel;  // 0: none
    } cases[] = {{0, 0, 0}, {1, 1, 1}, {100, 1, 100}, {101, 2, 101}, {102, 3, 102}};
    for (const Case& c : cases) {
        GameRun run;
        for (int p = 1; p <= c.plays; ++p) RecordPlay(run.game().records, 0, 10.0 * p);
        const long first = OpenGraph(run);
        ASSERT_TRUE(run.frames(100));
        const long f = first + 99;
        const Drawn d = DrawnIn(run, f);
        const int shown = c.plays > 100 ? 100 : c.plays;

        ASSERT_EQ(int(d.labels.size()), c.plays == 0 ? 1 : shown) << c.plays;
        if (c.plays == 0) {
            EXPECT_EQ(d.labels[0], "NONE GRAPH");
            EXPECT_EQ(d.grey, 0);
            EXPECT_EQ(run.game().graph.graphSelection, 1);
            continue;
        }
        char text[32];
        std::snprintf(text, sizeof text, "%02d", c.firstLabel);
        EXPECT_EQ(d.labels.front(), text) << c.plays;
        std::snprintf(text, sizeof text, "%02d", c.lastLabel);
        EXPECT_EQ(d.labels.back(), text) << c.plays;
        EXPECT_EQ(int(d.distances.size()), shown);
        EXPECT_EQ(d.points, shown);
        EXPECT_EQ(d.orange, 2 * (shown - 1));  // two strokes per segment
        EXPECT_EQ(d.grey, shown + 1);          // grid lines and the baseline
        // The baseline runs from x_0 to x_(limit + 1), 50 pixels a play.
        int x1, y1, x2, y2;
        ASSERT_EQ(std::sscanf(d.baseline.c_str(), "DrawSegment %d %d %d %d", &x1, &y1, &x2, &y2), 4);
        EXPECT_EQ(y1, 450);
        EXPECT_NEAR(x2 - x1, 50 * (shown + 1), 1) << c.plays;
        // The newest play is selected, centred, and is the best.
        EXPECT_EQ(run.game().graph.graphSelection, shown);
        EXPECT_TRUE(Contains(d.texts8, std::to_string(c.lastLabel) + "回目")) << c.plays;
        char best[64];
        std::snprintf(best, sizeof best, "最高飛行距離:%.2fm", 10.0 * c.plays);
        EXPECT_TRUE(Contains(d.texts8, best)) << c.plays;
        const std::vector<std::string> markers = run.lines("DrawImageRotated", f);
        EXPECT_TRUE(Contains(markers, "DrawImageRotated data/image/laserball.png 350 100 1 0")) << c.plays;
    }
}

TEST_F(GraphTest, ARetiredPlayLiesOnTheBaselineWithDarkSegments) {
    GameRun run;
    const double distances[5] = {100, 0, 50, 80, 100};
    for (double d : distances) RecordPlay(run.game().records, 0, d);
    run.game().records.playDate[0][2] = DateTime{2025, 12, 31, 23, 59, 58};
    const long first = OpenGraph(run);
    ASSERT_TRUE(run.frames(60));
    Drawn d = DrawnIn(run, first + 59);
    EXPECT_EQ(d.points, 4);
    EXPECT_EQ(d.distances, (std::vector<std::string>{"100.00m", "50.00m", "80.00m", "100.00m"}));
    EXPECT_EQ(d.dark, 4);    // 1-2 and 2-3, two strokes each
    EXPECT_EQ(d.orange, 4);  // 3-4 and 4-5
    for (const std::string& l : run.lines("DrawSegment", first + 59))
        if (l.find(" 102,40,0 ") != std::string::npos) {
            int x1, y1, x2, y2;
            ASSERT_EQ(std::sscanf(l.c_str(), "DrawSegment %d %d %d %d", &x1, &y1, &x2, &y2), 4);
            EXPECT_TRUE(y1 == 450 || y2 == 450) << l;
        }

    // Step to the retired play: its box stands above it and says so. The
    // chart glides right towards the centre, so x stays just below 350.
    for (int press = 0; press < 3; ++press) {
        run.hold(KEY_LEFT, 1);
        ASSERT_TRUE(run.frames(2));
    }
    ASSERT_TRUE(run.frames(60));
    EXPECT_EQ(run.game().graph.graphSelection, 2);
    const long f = run.frame();
    d = DrawnIn(run, f);
    EXPECT_TRUE(Contains(run.lines("PrintTextWithFont", f),
                         "PrintTextWithFont 359 380 255,255,255 8 \"2025/12/31 23:59:58\""));
    EXPECT_TRUE(Contains(run.lines("PrintTextWithFont", f), "PrintTextWithFont 359 400 255,255,255 8 \"2回目\""));
    EXPECT_TRUE(Contains(run.lines("PrintTextWithFont", f), "PrintTextWithFont 359 420 255,100,100 8 \"リタイア\""));

    // The first play is the best: the step to it rings, its box hangs below it.
    run.hold(KEY_LEFT, 1);
    ASSERT_TRUE(run.frames(60));
    EXPECT_EQ(KeySounds(run, first), (std::vector<std::string>{"61 gscdown", "63 gscdown", "65 gscdown",
                                                                "127 gscdown", "127 gsch"}));
    EXPECT_TRUE(Contains(run.lines("PrintTextWithFont", run.frame()),
                         "PrintTextWithFont 359 150 0,255,255 8 \"最高飛行距離:100.00m\""));
}

TEST_F(GraphTest, ABestOfZeroDrawsNothingThatNeedsAHeight) {
    GameRun run;
    for (int p = 0; p < 3; ++p) RecordPlay(run.game().records, 0, 0.0);
    const long first = OpenGraph(run);
    ASSERT_TRUE(run.frames(30));
    const Drawn d = DrawnIn(run, first + 29);
    EXPECT_EQ(d.labels, (std::vector<std::string>{"01", "02", "03"}));
    EXPECT_EQ(d.grey, 4);
    EXPECT_EQ(d.orange + d.dark + d.points + d.markers, 0);
    EXPECT_TRUE(d.distances.empty());
    for (const std::string& t : d.texts8) EXPECT_EQ(t.find("回目"), std::string::npos) << t;
    EXPECT_EQ(d.texts8.front().rfind("最高距離 : 0.00m ROLLPLAYMODE MD:100 ", 0), 0u) << d.texts8.front();
}

TEST_F(GraphTest, HeaderNamesThePlayModeOfTheSlot) {
    struct Case {
        int cursor, md;
        std::string start;
    } cases[] = {
        {0, 1, "PrintTextWithFont 10 60 0,255,0 8 \"最高距離 : 12.50m ROLLPLAYMODE MD:30 2026/01/01 00:00:00 幅:50\""},
        {1, 2, "PrintTextWithFont 10 60 255,255,0 8 \"最高距離 : 12.50m ACTIONROLLMODE MD:10 2026/01/01 00:00:00 幅:50\""},
        {6, 3, "PrintTextWithFont 10 60 0,255,255 8 \"最高距離 : 12.50m DIFLv.5MODE MD:1 2026/01/01 00:00:00 幅:50\""},
    };
    for (const Case& c : cases) {
        GameRun run;
        const int slot = 20 * c.md + (c.cursor == 0 ? 0 : c.cursor == 1 ? 15 : c.cursor - 1);
        RecordPlay(run.game().records, slot, 12.5);
        const long first = OpenGraph(run, c.cursor, c.md);
        ASSERT_TRUE(run.frames(1));
        EXPECT_TRUE(Contains(run.lines("PrintTextWithFont", first), c.start)) << c.cursor;
        EXPECT_EQ(DrawnIn(run, first).points, 1) << c.cursor;
    }
}

TEST_F(GraphTest, TheWheelStopsAtItsLimitsAndTurnsBackAtOnce) {
    GameRun run;
    for (int p = 1; p <= 30; ++p) RecordPlay(run.game().records, 0, 10.0 * p);
    // Turned while the mode select is shown: applied when the graph opens.
    run.backend().turnWheel(2, 1000);
    const long first = OpenGraph(run);
    GraphState& gr = run.game().graph;
    ASSERT_TRUE(run.frames(1));
    EXPECT_EQ(gr.graphWidth, 100.0);
    EXPECT_EQ(gr.wheelTotal, 50.0);
    EXPECT_EQ(int(DrawnIn(run, first).labels.size()), 30);
    EXPECT_EQ(int(DrawnIn(run, first).distances.size()), 30);

    run.backend().turnWheel(run.frame() + 1, -1);
    ASSERT_TRUE(run.frames(1));
    EXPECT_LT(gr.graphWidth, 100.0);
    EXPECT_GT(gr.graphWidth, 99.0);

    run.backend().turnWheel(run.frame() + 1, -1000);
    ASSERT_TRUE(run.frames(1));
    EXPECT_EQ(gr.graphWidth, 5.0);
    EXPECT_EQ(gr.wheelSmoothed, -45.0);
    run.backend().turnWheel(run.frame() + 1, 1);
    ASSERT_TRUE(run.frames(1));
    EXPECT_GT(gr.graphWidth, 5.0);
    EXPECT_LT(gr.graphWidth, 6.0);

    // Narrow: only the first and every fifth play are labelled, no distances.
    const Drawn d = DrawnIn(run, run.frame());
    EXPECT_EQ(d.labels, (std::vector<std::string>{"01", "05", "10", "15", "20", "25", "30"}));
    EXPECT_TRUE(d.distances.empty());
    EXPECT_EQ(d.points, 30);
}

// Every play is labelled down to a width of 24 between plays, and only the
// first and every fifth below it.
TEST_F(GraphTest, EveryPlayIsLabelledDownToTheLabelWidthAndNotBelow) {
    struct Case {
        double width;
        size_t labels;
    };
    const Case kCases[] = {{24.0, 30}, {23.5, 7}};
    for (const Case& c : kCases) {
        GameRun run;
        for (int p = 1; p <= 30; ++p) RecordPlay(run.game().records, 0, 10.0 * p);
        OpenGraph(run);
        GraphState& gr = run.game().graph;
        // The wheel's sums held at the width: its smoothing keeps them there.
        gr.wheelTotal = gr.wheelSmoothed = c.width - 50;
        ASSERT_TRUE(run.frames(1));
        ASSERT_EQ(gr.graphWidth, c.width);
        EXPECT_EQ(DrawnIn(run, run.frame()).labels.size(), c.labels) << "width " << c.width;
    }
}

// A full window of plays opens on its newest play from the first frame: the
// graph scrolls there the same way whether the history just filled or is
// long past full (seen on a second visit, whose first frame scrolls by the
// width the first visit left).
TEST_F(GraphTest, AFullHistoryOpensOnItsNewestPlayFromTheFirstFrame) {
    std::string baseline[2];
    for (int i = 0; i < 2; ++i) {
        GameRun run;
        for (int p = 1; p <= HistoryCapacity + i; ++p) RecordPlay(run.game().records, 0, 10.0 * p);
        OpenGraph(run);
        ASSERT_TRUE(run.frames(30));
        run.hold(KEY_BACK, 1);
        ASSERT_TRUE(run.frames(30));
        ASSERT_EQ(run.game().shell.Scene, SceneModeSelect);
        run.hold(KEY_SPACE, 1);
        ASSERT_TRUE(run.frames(1));
        ASSERT_EQ(run.game().shell.Scene, SceneDistanceGraph);
        const long first = run.frame() + 1;
        ASSERT_TRUE(run.frames(3));
        baseline[i] = DrawnIn(run, first + 2).baseline;
    }
    EXPECT_FALSE(baseline[0].empty());
    EXPECT_EQ(baseline[0], baseline[1]);
}

// The wheel's width stops at its widest and its narrowest, even when the
// sums land just past them.
TEST_F(GraphTest, TheWidthStopsJustPastItsLimits) {
    struct Case {
        double sums, width;
    };
    const Case kCases[] = {{50.5, 100}, {-45.5, 5}};
    for (const Case& c : kCases) {
        GameRun run;
        for (int p = 1; p <= 3; ++p) RecordPlay(run.game().records, 0, 10.0 * p);
        OpenGraph(run);
        GraphState& gr = run.game().graph;
        gr.wheelTotal = gr.wheelSmoothed = c.sums;
        ASSERT_TRUE(run.frames(1));
        EXPECT_EQ(gr.graphWidth, c.width) << c.sums;
    }
}

TEST_F(GraphTest, KeysStepOnceThenRepeatFromThe23rdHeldFrame) {
    struct Hold {
        int key;
        long first, last;  // graph frames, from 1
    };
    struct Case {
        const char* name;
        bool bestIsNewest;
        int startSelection;
        std::vector<Hold> holds;
        std::vector<std::string> sounds;
        int endSelection;
    } cases[] = {
        {"left held", false, 25, {{KEY_LEFT, 1, 30}}, {"1 gscdown", "23 gscdown", "26 gscdown", "29 gscdown"}, 21},
        {"right on the best at the end", true, 50, {{KEY_RIGHT, 1, 30}}, {"1 seler", "23 gsch", "26 gsch", "29 gsch"},
         50},
        {"left at the start", false, 1, {{KEY_LEFT, 1, 30}}, {"1 seler"}, 1},
        {"right wins", false, 25, {{KEY_LEFT, 1, 30}, {KEY_RIGHT, 1, 30}},
         {"1 gscup", "23 gscup", "26 gscup", "29 gscup"}, 29},
        {"left straight to right", false, 25, {{KEY_LEFT, 1, 10}, {KEY_RIGHT, 11, 40}},
         {"1 gscdown", "33 gscup", "36 gscup", "39 gscup"}, 27},
        {"right straight to left", false, 25, {{KEY_RIGHT, 1, 10}, {KEY_LEFT, 11, 40}},
         {"1 gscup", "33 gscdown", "36 gscdown", "39 gscdown"}, 23},
        // LEFT keeps its held count through a RIGHT that interrupts it.
        {"left resumes", false, 25, {{KEY_LEFT, 1, 10}, {KEY_RIGHT, 11, 15}, {KEY_LEFT, 16, 40}},
         {"1 gscdown", "28 gscdown", "31 gscdown", "34 gscdown", "37 gscdown", "40 gscdown"}, 19},
    };
    for (const Case& c : cases) {
        GameRun run;
        // The best is the newest play or the first.
        for (int p = 1; p <= 50; ++p) RecordPlay(run.game().records, 0, c.bestIsNewest ? 10.0 * p : 1000.0 - p);
        const long first = OpenGraph(run);
        run.game().graph.graphSelection = c.startSelection;
        for (const Hold& h : c.holds) run.backend().holdKey(h.key, first + h.first - 1, first + h.last - 1);
        ASSERT_TRUE(run.frames(45));
        EXPECT_EQ(KeySounds(run, first), c.sounds) << c.name;
        EXPECT_EQ(run.game().graph.graphSelection, c.endSelection) << c.name;
    }
}

TEST_F(GraphTest, TheInfoBoxCollapsesWhileAKeyIsHeld) {
    GameRun run;
    for (int p = 1; p <= 5; ++p) RecordPlay(run.game().records, 0, 10.0 * p);
    const long first = OpenGraph(run);
    ASSERT_TRUE(run.frames(100));
    // The box of the selected best hangs below it at (350, 100).
    auto box = [&](long frame) {
        for (const std::string& l : run.lines("DrawRect", frame))
            if (l.rfind("DrawRect 350 100 650 ", 0) == 0) return l;
        return std::string();
    };
    EXPECT_EQ(box(first + 99), "DrawRect 350 100 650 179 100,100,100 1");
    run.hold(KEY_RIGHT, 3);
    ASSERT_TRUE(run.frames(4));
    for (long f = first + 100; f < first + 103; ++f) EXPECT_EQ(box(f), "DrawRect 350 100 650 100 100,100,100 1");
    // Two smoothing steps per frame: 0.19 of its height in the first frame.
    EXPECT_EQ(box(first + 103), "DrawRect 350 100 650 115 100,100,100 1");
}

// A point exactly at the middle of the picture's height counts as the upper
// half: its box hangs below it like a higher one's, it does not stand above.
TEST_F(GraphTest, AnInfoBoxAtExactlyTheMiddleHeightHangsBelowItsPoint) {
    GameRun run;
    for (double d : {40.0, 10.0, 20.0}) RecordPlay(run.game().records, 0, d);  // the newest at half the best
    const long first = OpenGraph(run);
    ASSERT_TRUE(run.frames(100));
    const int mid = int(run.game().shell.screenHeight) / 2;
    // The box is drawn from its point's height (the header's boxes are not).
    std::vector<int> bottoms;
    for (const std::string& l : run.lines("DrawRect", first + 99)) {
        int x1, y1, x2, y2, grey = 0;
        std::sscanf(l.c_str(), "DrawRect %d %d %d %d 100,100,100%n", &x1, &y1, &x2, &y2, &grey);
        if (grey > 0 && y1 == mid) bottoms.push_back(y2);
    }
    EXPECT_EQ(bottoms, std::vector<int>{mid + 79});
}

TEST_F(GraphTest, BackReturnsToTheModeSelect) {
    GameRun run;
    OpenGraph(run);
    run.game().select.startRequested = 1;
    ASSERT_TRUE(run.frames(5));
    run.hold(KEY_BACK, 1);
    ASSERT_TRUE(run.frames(1));
    EXPECT_EQ(run.framesOf("PlaySound", "data/se/return.wav 1 1"), std::vector<long>{run.frame()});
    EXPECT_EQ(run.game().shell.Scene, SceneModeSelect);
    EXPECT_EQ(run.game().select.startRequested, 0);
    EXPECT_EQ(run.game().select.selectPresence, 0.0);
}

TEST_F(GraphTest, DamagedRecordsDrawWithoutHarm) {
    struct Case {
        const char* name;
        std::function<void(RecordFile&)> damage;
        std::string label;  // a play-number label the chart must show, or ""
    } cases[] = {
        {"NaN distances",
         [](RecordFile& r) {
             r.playCount[0] = 50;
             r.bestDistance[0] = kNaN;
             for (int i = 0; i < 101; ++i) r.distanceHistory[0][i] = i % 2 ? kNaN : 10.0 * i;
             r.totalDistance = kNaN;
         },
         "50"},
        {"infinite and huge distances",
         [](RecordFile& r) {
             r.playCount[0] = 100;
             r.bestDistance[0] = 1e308;
             for (int i = 0; i < 101; ++i) r.distanceHistory[0][i] = i % 3 == 0 ? kInf : i % 3 == 1 ? -1e308 : 1e308;
             for (int s = 0; s < 100; ++s) r.bestDistance[s] = 1e308;
         },
         "100"},
        {"infinite best", [](RecordFile& r) {
             r.playCount[0] = 10;
             r.bestDistance[0] = kInf;
             for (int i = 0; i < 101; ++i) r.distanceHistory[0][i] = kInf;
         },
         "10"},
        {"negative play count", [](RecordFile& r) {
             r.playCount[0] = -5;
             r.bestDistance[0] = 7;
         },
         ""},
        {"largest play count and offset",
         [](RecordFile& r) {
             r.playCount[0] = INT_MAX;
             r.historyOffset[0] = INT_MAX;
             r.bestDistance[0] = 5;
             for (int i = 0; i < 101; ++i) r.distanceHistory[0][i] = 5;
         },
         "2147483747"},
        {"smallest offset", [](RecordFile& r) {
             r.playCount[0] = 20;
             r.historyOffset[0] = INT_MIN;
             r.bestDistance[0] = 3;
         },
         "-2147483647"},
        {"nonsense dates",
         [](RecordFile& r) {
             for (int s = 0; s < 100; ++s) r.bestDate[s] = DateTime{0, 13, -4, 99, INT_MIN, INT_MAX};
             r.bestDate[1] = DateTime{INT_MIN, 0, 0, 0, 0, 0};
             r.bestPlayNumber[1] = INT_MIN;
             r.playCount[0] = 3;
             r.bestDistance[0] = 1;
             for (int i = 0; i < 101; ++i) r.playDate[0][i] = DateTime{INT_MIN, INT_MAX, -1, 0, 0, 0};
         },
         "03"},
    };
    for (const Case& c : cases) {
        GameRun run;
        c.damage(run.game().records);
        const long first = OpenGraph(run);
        run.hold(KEY_LEFT, 30);
        ASSERT_TRUE(run.frames(30));
        run.backend().turnWheel(run.frame() + 1, -100);
        run.hold(KEY_RIGHT, 30);
        ASSERT_TRUE(run.frames(32));
        const GraphState& gr = run.game().graph;
        EXPECT_GE(gr.graphSelection, 1) << c.name;
        EXPECT_LE(gr.graphSelection, 100) << c.name;
        const Drawn d = DrawnIn(run, first + 5);
        if (c.label.empty())
            EXPECT_EQ(d.labels, std::vector<std::string>{"NONE GRAPH"}) << c.name;
        else
            EXPECT_TRUE(Contains(d.labels, c.label)) << c.name;
        run.hold(KEY_BACK, 1);
        ASSERT_TRUE(run.frames(10));
        EXPECT_EQ(run.game().shell.Scene, SceneModeSelect) << c.name;
    }
}
