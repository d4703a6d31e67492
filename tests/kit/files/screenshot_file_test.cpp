// A screenshot's two pictures reach their names as a pair: the PNG first,
// so that a BMP in place always has its PNG beside it, and a kill between
// the two leaves the number taken rather than a BMP that lost its PNG.
#include <sys/inotify.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/files/screenshot_file.h"
#include "tests/support/game_fixture.h"
#include "tests/support/headless_process.h"

namespace {

// The names that appeared in the folder, in order (renamed or linked in).
std::vector<std::string> NamesAppeared(int watch) {
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t n = read(watch, buffer, sizeof buffer);
        if (n <= 0) break;
        for (char* p = buffer; p < buffer + n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(p);
            const std::string name = e->len ? e->name : "";
            if ((e->mask & IN_MOVED_TO) || ((e->mask & IN_CREATE) && name.find(".saving-") == std::string::npos))
                names.push_back(name);
            p += sizeof(inotify_event) + e->len;
        }
    }
    return names;
}

}  // namespace

TEST(ScreenshotFile, ThePngIsInPlaceBeforeItsBmp) {
    TempWorkFolder folder(false);
    auto fb = std::make_unique<Framebuffer>();
    for (int i = 0; i < Framebuffer::kWidth * Framebuffer::kHeight; ++i) fb->pixels[i] = uint32_t(i * 2654435761u);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, ".", IN_MOVED_TO | IN_CREATE), 0);

    ScreenshotWriterStart();
    ASSERT_TRUE(SaveScreenshotFiles(*fb, 0, 0, Framebuffer::kWidth, Framebuffer::kHeight, "shot_1.bmp"));
    ASSERT_TRUE(SaveScreenshotFiles(*fb, 10, 20, 300, 200, "shot_2.bmp"));
    WaitForScreenshots();
    ScreenshotWriterStop();

    EXPECT_EQ(NamesAppeared(watch), (std::vector<std::string>{"shot_1.png", "shot_1.bmp", "shot_2.png", "shot_2.bmp"}));
    close(watch);
    EXPECT_EQ(folder.read("shot_2.bmp").substr(0, 2), "BM");
    EXPECT_EQ(folder.read("shot_2.png").substr(1, 3), "PNG");
}

TEST(ScreenshotFile, APngThatCannotBeWrittenStillLetsItsBmpIn) {
    TempWorkFolder folder(false);
    auto fb = std::make_unique<Framebuffer>();
    // Someone else's file under the PNG's name is never replaced.
    WriteTextFile("shot_3.png", "not ours");
    ScreenshotWriterStart();
    ASSERT_TRUE(SaveScreenshotFiles(*fb, 0, 0, Framebuffer::kWidth, Framebuffer::kHeight, "shot_3.bmp"));
    WaitForScreenshots();
    int error = 0;
    char path[4096];
    EXPECT_TRUE(TakePngFailure(error, path, sizeof path));
    EXPECT_EQ(error, EEXIST);
    EXPECT_EQ(std::string(path), folder.path() + "/shot_3.png");
    ScreenshotWriterStop();
    EXPECT_EQ(folder.read("shot_3.png"), "not ours");
    EXPECT_EQ(folder.read("shot_3.bmp").substr(0, 2), "BM");
}
