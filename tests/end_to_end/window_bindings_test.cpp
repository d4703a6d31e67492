// The player's bindings in a real window: with LEFT bound to A in the
// settings file, A pressed through the X server reaches the game as LEFT,
// the recorded keys file names LEFT, and that file replays headless into
// the same game (the screenshot taken in the window is the replay's, byte
// for byte).
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "game/game.h"
#include "tests/support/game_fixture.h"
#include "tests/support/headless_process.h"
#include "tests/support/window_x.h"
#include "tests/support/x_session.h"

namespace {

const char* const kShot = "スクリーンショット/Torvelプレイ画面_1.bmp";

void Tap(const std::string& display, const char* keysym) {
    ASSERT_TRUE(PressKey(display, keysym, true));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_TRUE(PressKey(display, keysym, false));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
}

// The header's options for a replay: seed, start time, frame count.
bool ReplayOptions(const std::string& keys, std::string& seed, std::string& now, std::string& frames) {
    char s[32], n[32];
    long f = 0;
    if (std::sscanf(keys.c_str(), "# --seed %31s --now \"%19[^\"]\"\n# --frames %ld", s, n, &f) != 3) return false;
    seed = s, now = n, frames = std::to_string(f);
    return true;
}

std::string Replay(const std::string& keys, const std::string& seed, const std::string& now,
                   const std::string& frames) {
    TempWorkFolder folder;
    std::ofstream("play.keys") << keys;
    const ProcessResult r =
        RunTorvel({"--headless", "--frames", frames, "--keys", "play.keys", "--seed", seed, "--now", now});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return folder.read(kShot);
}

}  // namespace

TEST(WindowBindings, ABoundLetterIsRecordedAsTheGameKeyAndReplaysTheSame) {
    if (const std::string missing = RealWindowMissing(); !missing.empty()) GTEST_SKIP() << missing;
    PrivateXServer server;
    ASSERT_TRUE(server.up()) << "no private X server";
    const std::string display = server.display();

    std::string keys, liveShot;
    {
        TempWorkFolder folder;
        const std::string config = folder.path() + "/config";
        mkdir(config.c_str(), 0700);
        mkdir((config + "/torvel").c_str(), 0700);
        std::ofstream(config + "/torvel/settings.ini") << "[keys]\nLEFT = A\n";
        mkdir(kScreenshotFolder, 0755);
        const std::string log = folder.path() + "/torvel.log";
        Child game({TORVEL_BINARY, "--record-keys", "play.keys"},
                   {{"DISPLAY", display.c_str()}, {"XDG_CONFIG_HOME", config.c_str()}}, log);
        std::string id;
        ASSERT_TRUE(WaitFor([&] {
            id = Shell("DISPLAY=" + display + " xdotool search --name TORVEL 2>/dev/null | head -n 1");
            return !id.empty() || !game.running();
        }) && !id.empty()) << ReadFile(log);
        Shell("DISPLAY=" + display + " xdotool windowfocus --sync " + id);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Tap(display, "Return");  // the title: on to the mode select, which takes a while
        std::this_thread::sleep_for(std::chrono::milliseconds(3000));
        Tap(display, "a");  // LEFT: the MD one lower
        Tap(display, "a");
        Tap(display, "Control_L");
        ASSERT_TRUE(WaitFor([&] { return FileSize(kShot) > 0; })) << ReadFile(log);
        ASSERT_TRUE(AskWindowToClose(display, std::stoul(id)));
        EXPECT_EQ(game.wait(), 0) << ReadFile(log);
        keys = folder.read("play.keys");
        liveShot = folder.read(kShot);
    }
    EXPECT_NE(keys.find(" LEFT\n"), std::string::npos) << keys;
    EXPECT_NE(keys.find(" RETURN\n"), std::string::npos) << keys;
    EXPECT_NE(keys.find(" LCONTROL\n"), std::string::npos) << keys;

    std::string seed, now, frames;
    ASSERT_TRUE(ReplayOptions(keys, seed, now, frames)) << keys;
    const std::string replayed = Replay(keys, seed, now, frames);
    ASSERT_FALSE(liveShot.empty());
    EXPECT_TRUE(replayed == liveShot) << "the replay's screenshot differs from the window's";
    // And LEFT mattered: without it the same replay shows another picture.
    std::string withoutLeft;
    std::istringstream lines(keys);
    for (std::string line; std::getline(lines, line);)
        if (line.find(" LEFT") == std::string::npos) withoutLeft += line + "\n";
    EXPECT_FALSE(Replay(withoutLeft, seed, now, frames) == liveShot);
}

TEST(WindowBindings, TheControlsPageBindsTheNextKeyPressedAndSavesIt) {
    if (const std::string missing = RealWindowMissing(); !missing.empty()) GTEST_SKIP() << missing;
    PrivateXServer server;
    ASSERT_TRUE(server.up()) << "no private X server";
    const std::string display = server.display();
    TempWorkFolder folder;
    const std::string config = folder.path() + "/config";
    mkdir(config.c_str(), 0700);
    mkdir((config + "/torvel").c_str(), 0700);
    const std::string settings = config + "/torvel/settings.ini";
    std::ofstream(settings) << "";
    const std::string log = folder.path() + "/torvel.log";
    Child game({TORVEL_BINARY}, {{"DISPLAY", display.c_str()}, {"XDG_CONFIG_HOME", config.c_str()}}, log);
    std::string id;
    ASSERT_TRUE(WaitFor([&] {
        id = Shell("DISPLAY=" + display + " xdotool search --name TORVEL 2>/dev/null | head -n 1");
        return !id.empty() || !game.running();
    }) && !id.empty()) << ReadFile(log);
    Shell("DISPLAY=" + display + " xdotool windowfocus --sync " + id);
    auto tap = [&](const char* keysym, int times = 1) {
        for (int i = 0; i < times; ++i) {
            ASSERT_TRUE(PressKey(display, keysym, true));
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            ASSERT_TRUE(PressKey(display, keysym, false));
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
    };
    tap("Escape");
    // The menu's keys count once the game holds for it, a frame later: on a
    // busy machine that frame can take longer than a tap.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    tap("Down", 7);  // the pause menu's Controls
    tap("Return");
    tap("Down", 2);  // LEFT, its first key
    tap("Return");
    tap("a");
    EXPECT_TRUE(WaitFor([&] { return ReadFile(settings).find("[keys]\nLEFT = A\n") != std::string::npos; }))
        << ReadFile(settings) << ReadFile(log);
    // Esc while waiting cancels: nothing more is bound.
    tap("Right");
    tap("Return");
    tap("Escape");
    tap("b");  // B, as it was
    tap("Escape");
    tap("Escape");
    ASSERT_TRUE(AskWindowToClose(display, std::stoul(id)));
    EXPECT_EQ(game.wait(), 0) << ReadFile(log);
    EXPECT_EQ(ReadFile(settings).find("[keys]\nLEFT = A\n"), ReadFile(settings).find("[keys]")) << ReadFile(settings);
    EXPECT_EQ(ReadFile(settings).find("LEFT = A, B"), std::string::npos) << ReadFile(settings);
}
