// The title: its first frame, the hand-over to the mode select screen and
// the engine start sound.
#include <cstdio>
#include <cstdlib>

#include "tests/support/game_fixture.h"

namespace {

constexpr const char* kEngineStart = "data/se/engstart.wav 1 1";
constexpr const char* kToModeSelect = "2";  // Scene value of the mode select

class TitleTest : public ::testing::Test {
protected:
    TempWorkFolder folder;
    GameRun run;
};

// x and y of every DrawImagePivotScaled line of one image in a frame.
std::vector<std::pair<int, int>> PivotDraws(const GameRun& run, const std::string& image, long frame) {
    std::vector<std::pair<int, int>> out;
    for (const std::string& l : run.lines("DrawImagePivotScaled", frame)) {
        char path[128];
        int x, y;
        if (std::sscanf(l.c_str(), "DrawImagePivotScaled %127s %d %d", path, &x, &y) == 3 && image == path)
            out.emplace_back(x, y);
    }
    return out;
}

}  // namespace

TEST_F(TitleTest, FirstFrameDrawsAtATenthOfItsFade) {
    ASSERT_TRUE(run.frames(1));
    // The background moves by the fade of the previous frame (0), the title
    // and prompt use the new one (0.1).
    const std::vector<std::string> expected = {
        "SetBlendMode 2 0",
        "DrawImage data/image/rloop.png 0 0",
        "DrawImage data/image/rloop.png 0 -551",
        "DrawImage data/image/rloop.png 0 -1101",
        "SetBlendMode 2 24",
        "DrawImageRotated data/title/title.png 980 275 1 0",
        "SetBlendMode 2 24",
        "DrawImageRotated data/title/ent.png -280 475 1 0",
        "SetBlendMode 2 25",
    };
    std::vector<std::string> got;
    for (const std::string& line : run.trace()) {
        if (line.rfind("1 ", 0) != 0) continue;
        const std::string l = line.substr(2);
        if (l.rfind("SetBlendMode", 0) == 0 || l.rfind("DrawImage", 0) == 0) got.push_back(l);
        if (got.size() == expected.size()) break;
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(PivotDraws(run, "data/image/Crasher4.png", 1).size(), 3u);
    EXPECT_EQ(PivotDraws(run, "data/image/fire.png", 1).size(), 3u);
}

TEST_F(TitleTest, ReturnHeldFromTheFirstFrameHandsOverInThatFrame) {
    run.hold(KEY_RETURN, 200);
    ASSERT_TRUE(run.frames(3));
    EXPECT_EQ(run.framesOf("PlaySound", kEngineStart), std::vector<long>{1});
    EXPECT_EQ(run.framesOf("Scene", kToModeSelect), std::vector<long>{1});
    EXPECT_EQ(run.game().flight.actionRoll, 0);
}

TEST_F(TitleTest, FromAFullFadeTheHandOverComes114FramesAfterReturn) {
    ASSERT_TRUE(run.frames(60));
    run.game().flight.actionRoll = 1;  // RETURN resets the mode to RollPlay
    run.hold(KEY_RETURN, 150);         // held on: the sound still plays once
    ASSERT_TRUE(run.frames(114));  // frames 61 to 174
    EXPECT_EQ(run.game().shell.Scene, SceneTitle);
    ASSERT_TRUE(run.frames(1));
    EXPECT_EQ(run.framesOf("PlaySound", kEngineStart), std::vector<long>{61});
    EXPECT_EQ(run.framesOf("Scene", kToModeSelect), std::vector<long>{61 + 114});
    EXPECT_EQ(run.game().flight.actionRoll, 0);
    EXPECT_EQ(run.game().flight.frameCount, 0.0);
    EXPECT_EQ(run.game().select.selectPresence, 0.0);
    EXPECT_LT(run.game().title.titleFade, 0.1);
    EXPECT_GT(run.game().title.titleFade, 0.098);
}

TEST_F(TitleTest, CraftsStandStillAndReappearFromBelow) {
    // Crafts 1 and 2 start at the top edge, rise out of sight and come
    // back below the bottom edge; nobody moves sideways.
    const int baseX[3] = {520, 320, 200};
    int previousY1 = 0;
    bool wrapped = false;
    for (long f = 1; f <= 120; ++f) {
        ASSERT_TRUE(run.frames(1));
        const auto crafts = PivotDraws(run, "data/image/Crasher4.png", f);
        ASSERT_EQ(crafts.size(), 3u);
        for (int c = 0; c < 3; ++c) EXPECT_LE(std::abs(crafts[c].first - baseX[c]), 1) << f << " " << c;
        const int y1 = crafts[1].second;
        if (y1 > previousY1 + 100) {
            EXPECT_LT(previousY1, -95) << f;
            EXPECT_GE(y1, 640) << f;
            wrapped = true;
        }
        previousY1 = y1;
    }
    EXPECT_TRUE(wrapped);
}
