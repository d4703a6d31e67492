// Watching a best run in a real window on a private X server: Tab at the
// mode select plays the chosen mode's replay, which moves at 1x and runs to
// its end at 8x; BackSpace leaves; the record file is the same bytes before
// and after.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/game_fixture.h"
#include "tests/support/headless_process.h"
#include "tests/support/window_x.h"
#include "tests/support/x_session.h"

namespace {

constexpr const char* kKeysFile = TORVEL_SOURCE_DIR "/tests/golden/session.keys";

std::vector<uint32_t> Picture(const std::string& display, unsigned long window) {
    std::vector<uint32_t> pixels;
    WindowPixels(display, window, kScreenWidth, kScreenHeight, pixels);
    return pixels;
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

TEST(ReplayWindow, TabWatchesTheBestRunAtOneAndEightTimesAndLeavesTheRecordsAlone) {
    if (const std::string missing = RealWindowMissing(); !missing.empty()) GTEST_SKIP() << missing;
    TempWorkFolder folder;
    // The session's bests include DIF Lv.8 at MD 10.
    ASSERT_EQ(RunTorvel({"--headless", "--frames", "2400", "--keys", kKeysFile, "--seed", "7", "--now",
                         "2026-05-06 07:08:09"})
                  .exitCode,
              0);
    ASSERT_TRUE(folder.exists("replays/DIF-Lv8-MD10.torvel-replay"));
    const std::string records = folder.read(kRecordFileName);
    // A settings file of its own, so the first start's help stays shut.
    const std::string config = folder.path() + "/config";
    mkdir(config.c_str(), 0755);
    mkdir((config + "/torvel").c_str(), 0755);
    WriteTextFile(config + "/torvel/settings.ini", "");

    PrivateXServer server;
    ASSERT_TRUE(server.up()) << "no private X server";
    const std::string display = server.display();
    const std::string env = "DISPLAY=" + display + " ";
    const std::string log = folder.path() + "/torvel.log";
    Child game({TORVEL_BINARY}, {{"DISPLAY", display.c_str()}, {"XDG_CONFIG_HOME", config.c_str()}}, log);
    std::string id;
    ASSERT_TRUE(WaitFor([&] {
        id = Shell(env + "xdotool search --name TORVEL 2>/dev/null | head -n 1");
        return !id.empty() || !game.running();
    }) && !id.empty()) << ReadFile(log);
    const unsigned long w = std::stoul(id);
    auto key = [&](const char* name, int thenMs) {
        Shell(env + "xdotool windowfocus --sync " + id + " key " + name);
        Pause(thenMs);
    };

    // Title, then MD 10 (two to the left) and DIF Lv.8 (nine down).
    key("Return", 2500);
    key("Left", 700);
    key("Left", 700);
    for (int i = 0; i < 9; ++i) key("Down", 200);
    Pause(800);
    const std::vector<uint32_t> modeSelect = Picture(display, w);
    key("Tab", 1500);

    // At 1x the run moves.
    const std::vector<uint32_t> a = Picture(display, w);
    Pause(400);
    const std::vector<uint32_t> b = Picture(display, w);
    EXPECT_NE(a, modeSelect) << "Tab did not start the replay";
    EXPECT_NE(a, b) << "the replay does not move at 1x";

    // At 8x its 429 frames are over in about a second; the last one stays.
    key("Right", 150);
    key("Right", 150);
    key("Right", 150);
    std::vector<uint32_t> before = Picture(display, w);
    EXPECT_TRUE(WaitFor([&] {
        Pause(300);
        const std::vector<uint32_t> now = Picture(display, w);
        const bool still = now == before;
        before = now;
        return still;
    })) << "the replay did not come to its end";

    key("BackSpace", 1000);
    EXPECT_NE(Picture(display, w), before) << "BackSpace did not leave the replay";
    ASSERT_TRUE(AskWindowToClose(display, w));
    EXPECT_EQ(game.wait(), 0) << ReadFile(log);
    EXPECT_EQ(folder.read(kRecordFileName), records) << "watching changed the records";
}
