// The mode select screen: keys and their sounds, the MD slide, the records
// of the twelve lines, the sum of the bests, and the ways out to a run and
// to the graph.
#include <cstring>
#include <memory>

#include "tests/support/game_fixture.h"
#include "tests/support/screen_fixture.h"

namespace {

// The text framesOf matches after the word PlaySound, play arguments included. The tests compare
// the whole list of frames it returns, so a sound that played twice would fail them as surely as
// one that never played.
constexpr const char* kGameStart = "data/se/gamestart.wav 1 1";
constexpr const char* kGraphSound = "data/se/graph.wav 1 1";


// The PlaySound lines of the selection sounds, in order, without the play arguments.
std::vector<std::string> SelectionSounds(const GameRun& run) {
    std::vector<std::string> out;
    for (const std::string& l : run.lines("PlaySound"))
        if (l.find("/sel") != std::string::npos) {
            // Skips the fixed prefix and stops before the extension: "PlaySound data/se/seler.wav
            // 1 1" gives "seler".
            const size_t from = std::strlen("PlaySound data/se/");
            out.push_back(l.substr(from, l.find(".wav") - from));
        }
    return out;
}

// Text lines of one font in one frame, each only its quoted text.
std::vector<std::string> Texts(const GameRun& run, long frame, int font) {
    std::vector<std::string> out;
    // The space before and the quote after the number keep font 8 from matching font 18 or a
    // coordinate that happens to be 8.
    const std::string tag = " " + std::to_string(font) + " \"";
    for (const std::string& l : run.lines("PrintTextWithFont", frame)) {
        size_t at = l.find(tag);
        // The last 1 taken off the length drops the closing quote.
        if (at != std::string::npos) out.push_back(l.substr(at + tag.size(), l.size() - at - tag.size() - 1));
    }
    return out;
}

class ModeSelectTest : public ::testing::Test {
protected:
    // A member, so it exists before the test body makes its GameRun and outlives it. Record files
    // written by a test land in this folder.
    TempWorkFolder folder;
};

}  // namespace

// Each case plays scripted presses into a fresh run and compares the complete list of selection
// sounds, so a held key that repeated would show up as an extra entry. The sound names run against
// the cursor: moving down plays selup, moving up plays seldown, and a refused key plays seler.
TEST_F(ModeSelectTest, KeysGiveTheirSoundsCursorAndMd) {
    struct Press {
        int key;
        // Both ends are inclusive and the first frame after entering is 1, so {KEY_DOWN, 4, 4} is
        // a press of a single frame.
        long first, last;  // frames after entering
    };
    struct Case {
        const char* name;
        // md is an index, 0 to 3 for MD 100, 30, 10 and 1. KEY_LEFT lowers the MD and so raises
        // the index.
        int cursor, md;
        std::vector<Press> presses;
        std::vector<std::string> sounds;
        int endCursor, endMd;
    } cases[] = {
        {"up at the top", 0, 0, {{KEY_UP, 1, 10}}, {"seler"}, 0, 0},
        {"down held once", 0, 0, {{KEY_DOWN, 1, 30}}, {"selup"}, 1, 0},
        {"down twice", 0, 0, {{KEY_DOWN, 1, 2}, {KEY_DOWN, 4, 4}}, {"selup", "selup"}, 2, 0},
        {"down at the bottom", 11, 0, {{KEY_DOWN, 1, 5}}, {"seler"}, 11, 0},
        {"up", 5, 0, {{KEY_UP, 1, 1}}, {"seldown"}, 4, 0},
        {"up wins over down", 5, 0, {{KEY_UP, 1, 3}, {KEY_DOWN, 1, 3}}, {"seldown"}, 4, 0},
        {"right at MD 100", 0, 0, {{KEY_RIGHT, 1, 10}}, {"seler"}, 0, 0},
        {"left at MD 1", 0, 3, {{KEY_LEFT, 1, 10}}, {"seler"}, 0, 3},
        {"left lowers", 0, 0, {{KEY_LEFT, 1, 40}}, {"selmddown"}, 0, 1},
        {"right raises", 0, 2, {{KEY_RIGHT, 1, 2}}, {"selmdup"}, 0, 1},
        {"right wins over left", 0, 1, {{KEY_RIGHT, 1, 3}, {KEY_LEFT, 1, 3}}, {"selmdup"}, 0, 0},
        // A second key during the slide out is judged against the MD still shown.
        {"refused right during a slide", 0, 0, {{KEY_LEFT, 1, 2}, {KEY_RIGHT, 5, 6}}, {"selmddown", "seler"}, 0, 1},
        {"right takes over a slide", 0, 1, {{KEY_LEFT, 1, 2}, {KEY_RIGHT, 5, 6}}, {"selmddown", "selmdup"}, 0, 0},
        {"same key twice, one step", 0, 0, {{KEY_LEFT, 1, 2}, {KEY_LEFT, 5, 6}}, {"selmddown", "selmddown"}, 0, 1},
        {"down then left", 3, 2, {{KEY_DOWN, 1, 1}, {KEY_LEFT, 2, 2}}, {"selup", "selmddown"}, 4, 3},
    };
    for (const Case& c : cases) {
        GameRun run;
        EnterModeSelect(run, c.cursor, c.md);
        for (const Press& p : c.presses) run.backend().holdKey(p.key, p.first, p.last);
        // Long enough for the longest press, 40 frames, and for a slide out of up to 32 frames to
        // finish before the end state is read.
        ASSERT_TRUE(run.frames(80));
        EXPECT_EQ(SelectionSounds(run), c.sounds) << c.name;
        EXPECT_EQ(run.game().select.modeCursor, c.endCursor) << c.name;
        EXPECT_EQ(run.game().select.mdIndex, c.endMd) << c.name;
    }
}

TEST_F(ModeSelectTest, MdChangesWhenTheSlideOutCompletes) {
    struct Case {
        int key, md, endMd;
        // Counted from the frame of the press, that one included: with 22, the index is still the
        // old one after 21 frames and changes in the next.
        long slideFrames;
    } cases[] = {{KEY_RIGHT, 1, 0, 22}, {KEY_LEFT, 0, 1, 32}};
    for (const Case& c : cases) {
        GameRun run;
        EnterModeSelect(run, 0, c.md);
        run.hold(c.key, 1);
        ASSERT_TRUE(run.frames(c.slideFrames - 1));
        EXPECT_EQ(run.game().select.mdIndex, c.md) << c.key;
        ASSERT_TRUE(run.frames(1));
        EXPECT_EQ(run.game().select.mdIndex, c.endMd) << c.key;
        // The lines come back from the far side and settle at rest.
        ASSERT_TRUE(run.frames(100));
        EXPECT_LT(std::fabs(run.game().select.mdSlideOffset), 0.01) << c.key;
    }
}

// Fills every slot with values computed from its number, so a line that reads the wrong slot shows
// a wrong text. Slot 43, for example, must read 1043.25m, 2043/08/16 19:43:01, play 50 of 143.
TEST_F(ModeSelectTest, EachLineShowsTheSlotOfItsModeAndMd) {
    // A record file whose every slot tells its number.
    auto r = std::make_unique<RecordFile>();
    std::memset(r.get(), 0, sizeof *r);
    for (int s = 0; s < kRecordSlotCount; ++s) {
        // A quarter is exact in binary, so two decimals print it without rounding.
        r->bestDistance[s] = 1000 + s + 0.25;
        // Year 0 means never raised, whatever the other fields hold.
        r->bestDate[s] = DateTime{s % 3 == 0 ? 0 : 2000 + s, 1 + s % 12, 1 + s % 28, s % 24, s % 60, (7 * s) % 60};
        r->bestPlayNumber[s] = s + 7;
        r->playCount[s] = s + 100;
    }
    // Must be on disk before the runs below are made, since each of them starts from this file.
    ASSERT_TRUE(RecordFileWrite(*r, kRecordFileName));

    const int mds[4] = {100, 30, 10, 1};
    for (int md = 0; md < 4; ++md) {
        // One cursor for each of the three colours: RollPlay, ActionRoll and a DIF line.
        for (int cursor : {0, 1, 6}) {
            GameRun run;
            EnterModeSelect(run, cursor, md);
            ASSERT_TRUE(run.frames(1));
            const std::vector<std::string> records = Texts(run, 1, 8);
            // At least twelve, because the totals line uses font 8 too and follows the records.
            ASSERT_GE(records.size(), 12u);
            const std::vector<std::string> modes = Texts(run, 1, 6);
            ASSERT_EQ(modes.size(), 12u);
            for (int k = 0; k < 12; ++k) {
                const int s = 20 * md + (k == 0 ? 0 : k == 1 ? 15 : k - 1);
                char expected[256];
                const char* name = k == 0 ? "RollPlay" : k == 1 ? "ActionRoll" : nullptr;
                if (name)
                    std::snprintf(expected, sizeof expected, "%s MD:%d : 最高:%.2fm", name, mds[md], 1000 + s + 0.25);
                else
                    std::snprintf(expected, sizeof expected, "DIF Lv.%d MD:%d : 最高:%.2fm", k - 1, mds[md],
                                  1000 + s + 0.25);
                EXPECT_EQ(modes[k], expected) << md << " " << k;
                if (s % 3 == 0) {
                    EXPECT_EQ(records[k], "NOT YET PLAYED") << s;
                } else {
                    std::snprintf(expected, sizeof expected,
                                  "最高記録：%04d/%02d/%02d %02d:%02d:%02d %d回目 　%d回プレイ", 2000 + s,
                                  1 + s % 12, 1 + s % 28, s % 24, s % 60, (7 * s) % 60, s + 7, s + 100);
                    EXPECT_EQ(records[k], expected) << s;
                }
            }
            // The selected line in its mode's colour, the others grey.
            const char* selected = cursor == 0 ? "0,255,0 6 " : cursor == 1 ? "255,255,0 6 " : "0,255,255 6 ";
            int coloured = 0, grey = 0;
            for (const std::string& l : run.lines("PrintTextWithFont", 1)) {
                coloured += l.find(selected) != std::string::npos;
                grey += l.find("100,100,100 6 ") != std::string::npos;
            }
            EXPECT_EQ(coloured, 1);
            EXPECT_EQ(grey, 11);
        }
    }
}

TEST_F(ModeSelectTest, SumOfBestsCoversAllHundredSlotsAndIsKeptUntilInvalidated) {
    GameRun run;
    RecordFile& r = run.game().records;
    r.bestDistance[0] = 100.5;
    // Offset 12 of the first block belongs to none of the twelve lines, so a sum over the shown
    // slots alone would miss it.
    r.bestDistance[12] = 20.25;  // never written by a run, still summed
    r.bestDistance[99] = 3;
    r.totalDistance = 4567.891;
    EnterModeSelect(run);
    ASSERT_TRUE(run.frames(1));
    // 100.5 + 20.25 + 3 = 123.75. The second figure is the stored totalDistance cut to two
    // decimals, not a sum of the slots.
    const std::string totals = "合計最高距離/全合計距離 : 123.75m/4567.89m 2026/01/01 00:00:00";
    EXPECT_EQ(Texts(run, 1, 8).at(12), totals);  // after the twelve record lines

    // Records changed behind the screen's back: the sum stays until a run's
    // return invalidates it.
    r.bestDistance[50] = 1000;
    ASSERT_TRUE(run.frames(1));
    EXPECT_EQ(run.game().select.bestSum, 123.75);
    // With the flag cleared, the next frame adds up the slots again and finds the extra 1000.
    run.game().select.bestSumValid = 0;
    ASSERT_TRUE(run.frames(1));
    EXPECT_EQ(run.game().select.bestSum, 1123.75);
}

TEST_F(ModeSelectTest, ReturnStartsARunAfterTheFadeOut) {
    GameRun run;
    EnterModeSelect(run, 4, 2);  // DIF Lv.3, MD 10
    ASSERT_TRUE(run.frames(60));
    run.hold(KEY_RETURN, 1);
    // RETURN goes down in frame 61, so these are frames 61 to 146. The scene changes in the next
    // one, 147.
    ASSERT_TRUE(run.frames(86));
    EXPECT_EQ(run.game().shell.Scene, SceneModeSelect);
    ASSERT_TRUE(run.frames(1));
    EXPECT_EQ(run.framesOf("PlaySound", kGameStart), std::vector<long>{61});
    EXPECT_EQ(run.game().shell.Scene, SceneFlight);
    EXPECT_EQ(run.framesOf("Scene", "1"), std::vector<long>{61 + 86});
    // The engine is silenced only until the start is requested.
    EXPECT_EQ(run.framesOf("StopSound", "data/se/flight2.wav").back(), 61);
    const Game& g = run.game();
    EXPECT_EQ(g.flight.frameCount, 0.0);
    EXPECT_EQ(g.flight.playCounted, 0);
    EXPECT_EQ(g.flight.levelFixed, 1);
    EXPECT_EQ(g.flight.actionRoll, 0);
    // Cursor 4 is level 4 - 1 = 3, and at MD index 2 that gives slot 43 below.
    EXPECT_EQ(g.flight.level, 3.0);
    EXPECT_EQ(CurrentSlot(g), 43);
}

// While enterGuard is set, a RETURN still down from the run must not start another. The key is
// held for frames 1 to 50, is up in 51, and counts as a new press in 52.
TEST_F(ModeSelectTest, ReturnHeldFromARunWaitsForARelease) {
    GameRun run;
    EnterModeSelect(run);
    Game& g = run.game();
    g.select.enterGuard = 1;  // as a run's return leaves it
    g.select.startRequested = 0;
    g.select.bestSumValid = 0;
    run.hold(KEY_RETURN, 50);
    ASSERT_TRUE(run.frames(50));
    EXPECT_TRUE(run.framesOf("PlaySound", kGameStart).empty());
    EXPECT_EQ(g.select.startRequested, 0);
    ASSERT_TRUE(run.frames(1));  // released
    run.hold(KEY_RETURN, 1);
    ASSERT_TRUE(run.frames(1));
    EXPECT_EQ(run.framesOf("PlaySound", kGameStart), std::vector<long>{52});
}

// There is no EnterModeSelect here: the title hands over in frame 1, and the key still held starts
// the run in frame 2. Unlike the return from a run, this way in asks for no release first.
TEST_F(ModeSelectTest, ReturnHeldThroughTheTitleStartsARunAtOnce) {
    GameRun run;
    run.hold(KEY_RETURN, 2);
    ASSERT_TRUE(run.frames(2));
    EXPECT_EQ(run.framesOf("PlaySound", kGameStart), std::vector<long>{2});
    EXPECT_EQ(run.game().select.startRequested, 1);
}

TEST_F(ModeSelectTest, SpaceDuringTheFadeOutOpensTheGraphAndBackCancelsTheStart) {
    GameRun run;
    EnterModeSelect(run, 1, 3);  // ActionRoll, MD 1
    // ActionRoll at MD index 3 is slot 20 * 3 + 15 = 75, the one whose plays the graph opens on.
    run.game().records.playCount[75] = 140;
    ASSERT_TRUE(run.frames(60));
    run.hold(KEY_RETURN, 1);
    ASSERT_TRUE(run.frames(40));
    // Frame 101, 40 frames after RETURN and well before the fade out would complete in frame 147.
    run.hold(KEY_SPACE, 1);
    ASSERT_TRUE(run.frames(1));
    EXPECT_EQ(run.framesOf("PlaySound", kGraphSound), std::vector<long>{101});
    EXPECT_EQ(run.game().shell.Scene, SceneDistanceGraph);
    EXPECT_EQ(run.game().graph.graphSelection, 100);
    EXPECT_EQ(run.game().graph.graphScrollX, 1000.0);

    run.hold(KEY_BACK, 1);
    ASSERT_TRUE(run.frames(1));
    EXPECT_EQ(run.game().shell.Scene, SceneModeSelect);
    EXPECT_EQ(run.game().select.startRequested, 0);
    // More than the 86 frames a start needs, so a request that survived the graph would have
    // changed the scene by now.
    ASSERT_TRUE(run.frames(100));
    EXPECT_EQ(run.game().shell.Scene, SceneModeSelect);
    EXPECT_GT(run.game().select.selectPresence, 0.99);
}

TEST_F(ModeSelectTest, TheRunStartWinsInTheFrameTheFadeOutCompletes) {
    GameRun run;
    EnterModeSelect(run);
    ASSERT_TRUE(run.frames(60));
    run.hold(KEY_RETURN, 1);
    ASSERT_TRUE(run.frames(86));
    // SPACE arrives in frame 147, the very frame the fade out ends. Its sound still plays, but the
    // scene goes to the flight and not to the graph.
    run.hold(KEY_SPACE, 1);
    ASSERT_TRUE(run.frames(1));
    EXPECT_EQ(run.framesOf("PlaySound", kGraphSound), std::vector<long>{147});
    EXPECT_EQ(run.framesOf("Scene", "1"), std::vector<long>{147});
    EXPECT_EQ(run.game().shell.Scene, SceneFlight);
}
