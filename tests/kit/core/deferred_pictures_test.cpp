// Pictures decoded after the first frame is shown give the same frames as
// pictures decoded at the start: from the first frame on, through the
// title, the mode select and a flight retired with its picture. A start
// decodes none, and a picture damaged past its chunks is said once and
// drawn as nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/backends/virtual_backend.h"
#include "kit/core/kit_draw.h"
#include "kit/core/kit_state.h"
#include "shell/assets.h"
#include "tests/support/game_fixture.h"
#include "tests/support/headless_process.h"

namespace {

std::vector<uint64_t> Shown(bool later, long& decodedAtStart) {
    TempWorkFolder folder;
    KitDecodePicturesAfterFirstFrame(later);
    VirtualBackend::Options o;
    o.drawPixels = true;
    o.keepShownDigests = true;
    GameRun run(o, 0);
    decodedAtStart = 0;
    for (const Image& img : Kit().images) decodedAtStart += !img.pixels.empty();
    VirtualBackend& b = run.backend();
    b.holdKey(KEY_RETURN, 60, 60);    // on to the mode select
    b.holdKey(KEY_RETURN, 200, 200);  // a run
    b.holdKey(KEY_R, 700, 700);       // retired, with its picture
    EXPECT_TRUE(run.frames(900));
    KitDecodePicturesAfterFirstFrame(true);
    return b.shownDigests();
}

}  // namespace

TEST(DeferredPictures, ShowTheSameFramesAsPicturesDecodedAtTheStart) {
    long eagerDecoded = 0, deferredDecoded = 0;
    const std::vector<uint64_t> eager = Shown(false, eagerDecoded);
    const std::vector<uint64_t> deferred = Shown(true, deferredDecoded);
    ASSERT_EQ(eager.size(), 900u);
    EXPECT_EQ(eagerDecoded, long(std::size(kImageTable)));
    EXPECT_EQ(deferredDecoded, 0);
    for (size_t i = 0; i < eager.size(); ++i) ASSERT_EQ(deferred[i], eager[i]) << "frame " << i + 1;
}

TEST(DeferredPictures, APictureDamagedPastItsChunksIsSaidOnceAndDrawnAsNothing) {
    TempWorkFolder folder;
    std::ifstream in(std::string(TORVEL_DATA_DIR) + "/image/rloop.png", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The chunks whole, the compressed pixels spoilt.
    const size_t data = bytes.find("IDAT");
    ASSERT_NE(data, std::string::npos);
    for (size_t i = data + 16; i < data + 400; ++i) bytes[i] = 'x';
    WriteTextFile("cut.png", bytes);
    GameRun run;
    // Loaded before the first frame, as the game's pictures are.
    const int image = LoadImage("cut.png", 0);
    ASSERT_GE(image, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(DrawImage(0, 0, image, 1), -1);
    EXPECT_EQ(DrawImage(0, 0, image, 1), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot load the picture"), std::string::npos) << err;
    EXPECT_EQ(err.find("cannot load the picture"), err.rfind("cannot load the picture")) << err;
}
