// The shell: start-up order, the frame loop, screenshots and their flash,
// closing, and a whole session without a single allocation per frame.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "kit/core/kit_state.h"
#include "kit/core/overlay.h"
#include "kit/core/waiting_sounds.h"
#include "kit/desktop/notice.h"
#include "kit/desktop/player_settings.h"
#include "kit/files/screenshot_file.h"
#include "kit/sound/mixer.h"
#include "shell/assets.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/game_fixture.h"
#include "kit/core/settings_in_force.h"

namespace {

// The blend parameter of the last SetBlendMode of a frame: the screenshot
// flash, which the shell draws last.
int LastBlendParam(const GameRun& run, long frame) {
    auto lines = run.lines("SetBlendMode", frame);
    if (lines.empty()) return -1;
    int mode = 0, param = 0;
    sscanf(lines.back().c_str(), "SetBlendMode %d %d", &mode, &param);
    return param;
}

int32_t ScreenshotCounterOnDisk(const TempWorkFolder& folder) {
    std::string bytes = folder.read(kRecordFileName);
    if (bytes.size() != kRecordFileSize) return -1;
    int32_t v;
    std::memcpy(&v, bytes.data() + 327608, 4);
    return v;
}

std::string ShotName(int n) { return "スクリーンショット/Torvelプレイ画面_" + std::to_string(n) + ".bmp"; }

}  // namespace

TEST(Shell, StartUpLoadsEverythingInTableOrder) {
    TempWorkFolder folder;
    GameRun run;
    Game& g = run.game();
    // Handles are handed out in load order, so the table order shows in them.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(g.assets.*kImageTable[i].handle, i) << kImageTable[i].path;
    for (int i = 0; i < 24; ++i) EXPECT_EQ(g.assets.*kSoundTable[i].handle, i) << kSoundTable[i].path;
    // The music is started at once after its load, before any frame.
    ASSERT_FALSE(run.trace().empty());
    EXPECT_EQ(run.trace().front(), "0 PlaySound data/bgm/Hazard.wav 3 1");
    for (const FontEntry& f : kFontTable) EXPECT_GT(g.shell.Font[f.entry], 0) << f.entry;
    EXPECT_EQ(g.shell.Font[10], 0);
    EXPECT_EQ(g.flight.engineBaseFrequency, GetSoundFrequency(g.assets.seFlight2));
    EXPECT_EQ(g.shell.Scene, SceneTitle);
    EXPECT_EQ(g.shell.frameDeadline, 16666);  // virtual clock starts at 0
    EXPECT_EQ(g.flight.craftX, 320);
    EXPECT_EQ(g.flight.emitterY, 550);
    EXPECT_EQ(g.flight.fireCooldown, 30);
    EXPECT_EQ(g.flight.playCounted, 1);
    EXPECT_EQ(g.select.MDs[3], 1);
}

// The kit knows the music by the folder the start-up hands it: music off
// silences the title's music, and leaves the effects sounding.
TEST(Shell, TheMusicSettingSwitchesTheMusicFolderAlone) {
    TempWorkFolder folder;
    GameRun run;
    ASSERT_TRUE(run.frames(1));
    // The loudest sample of a tenth of a second, after half a second of glide.
    auto loudest = [] {
        std::vector<int16_t> samples(2 * 24000);
        Kit().mixer->mix(samples.data(), 24000);
        Kit().mixer->mix(samples.data(), 4800);
        int peak = 0;
        for (size_t i = 0; i < 2 * 4800; ++i) peak = std::max(peak, std::abs(int(samples[i])));
        return peak;
    };
    PlayerSettings musicOff;
    musicOff.music = false;
    KitApplySettings(musicOff);
    EXPECT_EQ(loudest(), 0) << "only the music plays on the title";
    PlaySound(run.game().assets.seFlight2, PLAY_LOOP, 1);
    EXPECT_GT(loudest(), 0) << "an effect is not music";
    StopSound(run.game().assets.seFlight2);
    KitApplySettings(PlayerSettings{});
    EXPECT_GT(loudest(), 0) << "the music is back";
}

TEST(Shell, ScreenshotsOnePerPressNumberedFromTheRecordFile) {
    TempWorkFolder folder;
    {
        // A record file whose counter is 41: the next picture is number 42.
        std::string bytes(kRecordFileSize, '\0');
        int32_t count = 41;
        std::memcpy(&bytes[327608], &count, 4);
        std::ofstream(kRecordFileName, std::ios::binary).write(bytes.data(), long(bytes.size()));
    }
    GameRun run;
    run.backend().holdKey(KEY_LCONTROL, 5, 20);   // held long: one picture
    run.backend().holdKey(KEY_LCONTROL, 30, 40);  // both held, overlapping: one
    run.backend().holdKey(KEY_RCONTROL, 35, 50);
    run.backend().holdKey(KEY_RCONTROL, 52, 52);  // released, pressed again
    ASSERT_TRUE(run.frames(60));

    EXPECT_EQ(run.framesOf("SaveDrawScreen", ShotName(42)), std::vector<long>{5});
    EXPECT_EQ(run.framesOf("SaveDrawScreen", ShotName(43)), std::vector<long>{30});
    EXPECT_EQ(run.framesOf("SaveDrawScreen", ShotName(44)), std::vector<long>{52});
    EXPECT_EQ(run.lines("SaveDrawScreen").size(), 3u);
    EXPECT_EQ(run.framesOf("RecordFileWrite", ""), (std::vector<long>{5, 30, 52}));
    EXPECT_EQ(ScreenshotCounterOnDisk(folder), 44);
    // The folder is made when missing, and the pictures are real BMPs.
    WaitForScreenshots();
    for (int n : {42, 43, 44}) {
        std::string bmp = folder.read(ShotName(n));
        ASSERT_GE(bmp.size(), 54u) << n;
        EXPECT_EQ(bmp.substr(0, 2), "BM");
    }
}

TEST(Shell, ScreenshotFlashFadesOutIn52Frames) {
    TempWorkFolder folder;
    GameRun run;
    run.backend().holdKey(KEY_RCONTROL, 3, 3);
    ASSERT_TRUE(run.frames(60));
    EXPECT_EQ(LastBlendParam(run, 2), 0);
    EXPECT_EQ(LastBlendParam(run, 3), 229);
    EXPECT_EQ(LastBlendParam(run, 4), 206);
    EXPECT_EQ(LastBlendParam(run, 5), 185);
    EXPECT_EQ(LastBlendParam(run, 3 + 51), 1);  // the 52nd frame of the flash
    EXPECT_EQ(LastBlendParam(run, 3 + 52), 0);
    // The flash is a full-screen white rectangle drawn every frame.
    EXPECT_EQ(run.lines("DrawRect", 10).back(), "DrawRect 0 0 700 550 255,255,255 1");
}

// A picture that cannot be written does not flash as if it had been, keeps
// no number, is told once on standard error and in the window, and still
// lets the records be saved.
TEST(Shell, FailedScreenshotNeitherFlashesNorKeepsItsNumber) {
    TempWorkFolder folder;
    // A file where the folder should be: the picture cannot be written.
    std::ofstream(kScreenshotFolder) << "in the way";
    GameRun run;
    run.backend().holdKey(KEY_LCONTROL, 2, 2);
    run.backend().holdKey(KEY_RCONTROL, 4, 4);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(run.frames(5));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(LastBlendParam(run, 2), 0);
    EXPECT_EQ(LastBlendParam(run, 4), 0);
    EXPECT_EQ(ScreenshotCounterOnDisk(folder), 0);
    EXPECT_EQ(run.framesOf("RecordFileWrite", ""), (std::vector<long>{2, 4}));
    EXPECT_EQ(err, "torvel: cannot save the screenshot スクリーンショット/Torvelプレイ画面_1.bmp: Not a directory\n");
    EXPECT_STREQ(KitNoticeText(NOTICE_SCREENSHOT), "Screenshot not saved: Not a directory");

    // Once the folder can be made, the next press takes picture 1.
    std::remove(kScreenshotFolder);
    run.backend().holdKey(KEY_LCONTROL, 7, 7);
    ASSERT_TRUE(run.frames(3));
    EXPECT_EQ(LastBlendParam(run, 7), 229);
    EXPECT_EQ(ScreenshotCounterOnDisk(folder), 1);
    WaitForScreenshots();
    EXPECT_TRUE(folder.exists(ShotName(1)));
}

TEST(Shell, ClosingTheWindowEndsTheLoop) {
    TempWorkFolder folder;
    GameRun run;
    ASSERT_TRUE(run.frames(10));
    run.backend().requestClose();
    EXPECT_FALSE(RunFrame(run.game()));
    // Nothing is saved on the way out.
    EXPECT_FALSE(folder.exists(kRecordFileName));
}

TEST(Shell, NoFrameAllocatesAfterStartUp) {
    TempWorkFolder folder;
    VirtualBackend::Options options;
    options.drawPixels = true;  // the real drawing path, text included
    GameRun run(options, 0);
    VirtualBackend& b = run.backend();
    // A whole session: title, mode select, a run with its countdown and
    // flight, a screenshot, a retirement back to the menu, the graph.
    b.holdKey(KEY_RETURN, 1, 1);
    b.holdKey(KEY_DOWN, 60, 61);
    b.holdKey(KEY_RETURN, 80, 80);
    b.holdKey(KEY_LEFT, 300, 340);
    b.holdKey(KEY_RIGHT, 400, 700);
    b.holdKey(KEY_LCONTROL, 500, 500);
    b.holdKey(KEY_M, 800, 800);
    b.holdKey(KEY_SPACE, 1000, 1000);
    b.turnWheel(1010, 3.0);
    b.holdKey(KEY_LEFT, 1020, 1060);
    b.holdKey(KEY_BACK, 1100, 1100);
    ASSERT_TRUE(run.frames(2));  // the first frames may warm caches
    KitFinishWaitingSounds();    // and the sounds are read meanwhile
    const uint64_t before = AllocationCount();
    ASSERT_TRUE(run.frames(1200));
    EXPECT_EQ(AllocationCount() - before, 0u);
}

// Window-only layers are drawn over a copy of the frame when it is shown:
// the game's framebuffer, and so every screenshot, never holds them.
TEST(Shell, OverlaysAreShownButNeverEnterTheGamesFramebuffer) {
    TempWorkFolder folder;
    VirtualBackend::Options o;
    o.drawPixels = true;
    GameRun run(o);
    auto paintCorner = [](Framebuffer& picture, void* context) {
        picture.pixels[0] = *static_cast<uint32_t*>(context);
    };
    uint32_t colour = 0x123456;
    const int id = KitAddOverlay(paintCorner, &colour);
    ASSERT_GE(id, 0);
    run.hold(KEY_LCONTROL, 1);
    ASSERT_TRUE(run.frames(3));
    EXPECT_EQ(KitShownPicture().pixels[0], colour);
    const std::string shot = folder.read(ShotName(1));
    ASSERT_GT(shot.size(), 54u + 3 * 700 * 549);
    // The BMP stores rows bottom-up: the top-left pixel is on its last row.
    const size_t topLeft = 54 + size_t(3) * 700 * 549;
    EXPECT_FALSE(shot[topLeft] == 0x56 && shot[topLeft + 1] == 0x34 && shot[topLeft + 2] == 0x12);
    KitRemoveOverlay(id);
    ASSERT_TRUE(run.frames(1));
    EXPECT_NE(KitShownPicture().pixels[0], colour);
}

// A headless run that keeps only its screenshots draws only the frames a
// screenshot may save: the pictures are those of a run that draws every
// frame, and the frames between them leave the framebuffer alone.
TEST(Shell, DrawingOnlySavedPicturesSavesTheSamePictures) {
    auto session = [](bool onlySaved, std::string& shots, bool& idleChanged) {
        TempWorkFolder folder;
        VirtualBackend::Options o;
        o.drawPixels = true;
        o.onlySavedPictures = onlySaved;
        GameRun run(o, 0);
        VirtualBackend& b = run.backend();
        b.holdKey(KEY_LCONTROL, 20, 20);  // the title, moving
        b.holdKey(KEY_RETURN, 30, 30);
        b.holdKey(KEY_RCONTROL, 200, 202);  // the mode select, held three frames
        EXPECT_TRUE(run.frames(21));
        auto picture = [] { return std::vector<uint32_t>(KitShownPicture().pixels, std::end(KitShownPicture().pixels)); };
        const std::vector<uint32_t> shown = picture();
        EXPECT_TRUE(run.frames(5));
        idleChanged = picture() != shown;
        EXPECT_TRUE(run.frames(200));
        shots = folder.read(ShotName(1)) + folder.read(ShotName(2));
    };
    std::string every, onlySaved;
    bool changedEvery = false, changedOnlySaved = false;
    session(false, every, changedEvery);
    session(true, onlySaved, changedOnlySaved);
    ASSERT_GT(every.size(), 2u * 700 * 550 * 3);
    EXPECT_TRUE(every == onlySaved) << "the saved pictures differ";
    EXPECT_TRUE(changedEvery) << "the title should move between frames";
    EXPECT_FALSE(changedOnlySaved) << "frames nobody saves were drawn";
}
