// Frames drawn straight into memory the backend lends (a window surface)
// show and save exactly what frames drawn into the kit's own framebuffer
// do: through pauses, whose layers are shown over a held frame again and
// again, and screenshots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/backends/virtual_backend.h"
#include "tests/support/game_fixture.h"

namespace {

struct Session {
    std::vector<uint64_t> shown;
    std::string screenshot;
};

Session Play(bool lend) {
    TempWorkFolder folder;
    VirtualBackend::Options o;
    o.drawPixels = true;
    o.lendScreen = lend;
    o.keepShownDigests = true;
    GameRun run(o, 0);
    VirtualBackend& b = run.backend();
    b.holdKey(KEY_ESCAPE, 30, 30);  // the pause menu over the title
    b.holdKey(KEY_DOWN, 33, 33);
    b.holdKey(KEY_DOWN, 35, 35);
    b.holdKey(KEY_ESCAPE, 38, 38);
    b.holdKey(KEY_RETURN, 60, 60);  // on to the mode select
    b.holdKey(KEY_LCONTROL, 400, 400);
    b.holdKey(KEY_ESCAPE, 410, 410);
    b.holdKey(KEY_UP, 412, 412);
    b.holdKey(KEY_ESCAPE, 415, 415);
    EXPECT_TRUE(run.frames(440));
    EXPECT_GT(b.heldShows(), 0);
    return {b.shownDigests(), folder.read("スクリーンショット/Torvelプレイ画面_1.bmp")};
}

TEST(LentScreen, FramesDrawnInPlaceShowAndSaveWhatOwnFramesDo) {
    const Session own = Play(false), lent = Play(true);
    ASSERT_FALSE(own.shown.empty());
    ASSERT_FALSE(own.screenshot.empty());
    EXPECT_EQ(lent.shown, own.shown);
    EXPECT_TRUE(lent.screenshot == own.screenshot);
}

}  // namespace
