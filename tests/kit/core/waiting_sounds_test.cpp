// Sounds decoded after the first frame is shown give the same sound as
// sounds decoded at the start, sample for sample, through the title, the
// mode select and a flight with its music; and a sound file that changes
// after its check at the start is said once and stays silent.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "kit/backends/virtual_backend.h"
#include "kit/core/kit_state.h"
#include "kit/core/waiting_sounds.h"
#include "kit/sound/audio_capture.h"
#include "tests/support/game_fixture.h"
#include "tests/support/headless_process.h"

namespace {

std::string Heard(bool later) {
    TempWorkFolder folder;
    KitDecodeSoundsAfterFirstFrame(later);
    std::string error;
    std::string bytes;
    {
        AudioCapture capture;
        EXPECT_TRUE(capture.open("heard.wav", error)) << error;
        VirtualBackend::Options o;
        o.audio = &capture;
        GameRun run(o, 0);
        VirtualBackend& b = run.backend();
        b.holdKey(KEY_RETURN, 60, 60);    // on to the mode select
        b.holdKey(KEY_RETURN, 200, 200);  // a run, with its music
        b.holdKey(KEY_LEFT, 400, 520);
        EXPECT_TRUE(run.frames(900));
        EXPECT_TRUE(capture.close());
    }
    KitDecodeSoundsAfterFirstFrame(true);
    std::ifstream in("heard.wav", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(WaitingSounds, SoundDecodedAfterTheFirstFrameIsHeardAsSoundDecodedAtTheStart) {
    const std::string eager = Heard(false);
    const std::string later = Heard(true);
    ASSERT_GT(eager.size(), 900u * AudioCapture::kFramesPerVideoFrame * 4);
    // Not silence: the run's sounds and music are in it.
    EXPECT_NE(eager.find_first_not_of('\0', 44), std::string::npos);
    EXPECT_TRUE(eager == later) << "the sound differs once decoding waits for the first frame";
}

TEST(WaitingSounds, ASoundFileChangedAfterItsCheckIsSaidOnceAndStaysSilent) {
    TempWorkFolder folder;
    std::ifstream in(std::string(TORVEL_DATA_DIR) + "/se/check.wav", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 1000u);
    WriteTextFile("changing.wav", bytes);
    GameRun run;
    // Loaded before the first frame, as the game's sounds are: checked now,
    // read later.
    const int sound = LoadSound("changing.wav", 1, 0);
    ASSERT_GE(sound, 0);
    WriteTextFile("changing.wav", "RIFF");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(run.frames(2));
    PlaySound(sound, PLAY_ONCE, 1);
    PlaySound(sound, PLAY_ONCE, 1);
    EXPECT_TRUE(run.frames(2));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("changing.wav could no longer be read"), std::string::npos) << err;
    EXPECT_EQ(err.find("could no longer"), err.rfind("could no longer")) << err;
    EXPECT_FALSE(Kit().mixer->voicePlaying(sound, 0));
}
