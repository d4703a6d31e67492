// Run start and countdown: the play count, the start sounds, the beeps of
// 3-2-1-GO and the first frame of motion, from the mode select and after a
// restart.
#include <string>
#include <vector>

#include "tests/support/flight_start_fixture.h"
#include "tests/support/game_fixture.h"

namespace {

using Frames = std::vector<long>;

int TotalPlays(const Game& g) {
    int n = 0;
    for (int s = 0; s < kRecordSlotCount; ++s) n += g.records.playCount[s];
    return n;
}

// Frames (after `since`) in which the flame is drawn.
Frames ExhaustFrames(const GameRun& run, long since) {
    Frames out;
    for (long f = since + 1; f <= run.frame(); ++f)
        for (const std::string& l : run.lines("DrawImagePivotScaled", f))
            if (l.find("data/image/fire.png") != std::string::npos) {
                out.push_back(f);
                break;
            }
    return out;
}

}  // namespace

TEST(FlightStart, CountdownFromTheModeSelect) {
    TempWorkFolder folder;
    GameRun run;
    Game& g = run.game();
    EnterFlight(g, {2, 0, 1, 7});  // DIF Lv.7, MD 10: slot 47

    ASSERT_TRUE(run.frames(1));
    EXPECT_EQ(g.records.playCount[47], 1);
    EXPECT_EQ(TotalPlays(g), 1);
    EXPECT_DOUBLE_EQ(g.flight.sceneFade, 0.1);

    ASSERT_TRUE(run.frames(301));  // frame 302: the last of the countdown
    EXPECT_EQ(g.flight.countdownValue, 1);
    EXPECT_EQ(g.flight.craftSpeed, 0.0);
    EXPECT_EQ(g.flight.courseY, 0.0);
    EXPECT_EQ(g.flight.flightDistance, 0.0);

    ASSERT_TRUE(run.frames(1));  // frame 303: GO, and the first motion
    EXPECT_EQ(g.flight.countdownValue, 0);
    EXPECT_EQ(g.flight.craftSpeed, -0.2);
    EXPECT_EQ(g.flight.flightDistance, -0.2);

    EXPECT_EQ(run.framesOf("PlaySound", "data/se/321.wav 1 1"), (Frames{121, 181, 242}));
    EXPECT_EQ(run.framesOf("PlaySound", "data/se/Go.wav 1 1"), (Frames{303}));
    EXPECT_EQ(run.framesOf("PlaySound", "data/se/check.wav 1 1"), (Frames{303}));
    EXPECT_EQ(run.framesOf("PlaySound", "data/se/flight2.wav 3 1"), (Frames{1}));
    EXPECT_EQ(run.framesOf("PlaySound", "data/se/gmstmodeindf.wav 1 1"), (Frames{1}));
    // GO then check, in this order, in the GO frame.
    std::vector<std::string> go = run.lines("PlaySound", 303);
    ASSERT_GE(go.size(), 2u);
    EXPECT_EQ(go[0], "PlaySound data/se/Go.wav 1 1");
    EXPECT_EQ(go[1], "PlaySound data/se/check.wav 1 1");
    EXPECT_EQ(TotalPlays(g), 1);

    // The engine idles at its own rate - 3000, volume 25, until GO; the
    // frame after GO hears the speed of the GO frame.
    const int base = g.flight.engineBaseFrequency;
    EXPECT_EQ(run.lines("SetSoundFrequency", 200),
              (std::vector<std::string>{"SetSoundFrequency data/se/flight2.wav " + std::to_string(base - 3000)}));
    EXPECT_EQ(run.lines("SetSoundVolume", 200), (std::vector<std::string>{"SetSoundVolume data/se/flight2.wav 25"}));
    ASSERT_TRUE(run.frames(1));
    EXPECT_EQ(run.lines("SetSoundFrequency", 304),
              (std::vector<std::string>{"SetSoundFrequency data/se/flight2.wav " + std::to_string(base - 2875)}));
    EXPECT_EQ(run.lines("SetSoundVolume", 304), (std::vector<std::string>{"SetSoundVolume data/se/flight2.wav 28"}));

    // The flame burns from GO on.
    ASSERT_TRUE(run.frames(20));
    EXPECT_EQ(ExhaustFrames(run, 0).front(), 303);
    EXPECT_EQ(ExhaustFrames(run, 0).size(), 22u);
}

TEST(FlightStart, CountdownAfterARestart) {
    TempWorkFolder folder;
    GameRun run;
    Game& g = run.game();
    EnterFlight(g);
    ASSERT_TRUE(run.frames(400));  // a run well under way
    ASSERT_LT(g.flight.courseY, -300.0);
    const double bannerBefore = g.flight.bannerFade;

    SetRestartState(g);
    run.clearTrace();
    const long start = run.frame();
    ASSERT_TRUE(run.frames(182));
    EXPECT_EQ(g.flight.countdownValue, 1);
    EXPECT_EQ(g.flight.craftSpeed, 0.0);
    // The course jumped back to 0 at the restart; the distance ignored it.
    EXPECT_EQ(g.flight.flightDistance, 0.0);

    ASSERT_TRUE(run.frames(1));  // the 183rd frame: GO
    EXPECT_EQ(g.flight.frameCount, 303.0);
    EXPECT_EQ(g.flight.countdownValue, 0);
    EXPECT_EQ(g.flight.craftSpeed, -0.2);
    EXPECT_EQ(g.flight.flightDistance, -0.2);

    EXPECT_EQ(run.framesOf("PlaySound", "data/se/321.wav 1 1"), (Frames{start + 1, start + 61, start + 122}));
    EXPECT_EQ(run.framesOf("PlaySound", "data/se/Go.wav 1 1"), (Frames{start + 183}));
    // No jingle, no new start of the engine loop, no banner.
    EXPECT_TRUE(run.framesOf("PlaySound", "data/se/flight2.wav 3 1").empty());
    EXPECT_TRUE(run.framesOf("PlaySound", "data/se/gmstmodeindf.wav 1 1").empty());
    EXPECT_LE(g.flight.bannerFade, bannerBefore);
    // The restart is a play of its own.
    EXPECT_EQ(g.records.playCount[0], 2);
    EXPECT_EQ(TotalPlays(g), 2);
}
