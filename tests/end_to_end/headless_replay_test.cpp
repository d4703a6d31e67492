// Frame-exact replays: the same arguments give the same bytes, another seed
// another game, and a recorded play replays headless into the same game.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "kit/backends/key_script.h"
#include "kit/backends/recording_backend.h"
#include "kit/core/kit_core.h"
#include "kit/trace.h"
#include "kit/backends/virtual_backend.h"
#include "game/frames.h"
#include "shell/shell.h"
#include "tests/support/game_fixture.h"
#include "tests/support/headless_process.h"

namespace {

const char* const kRecordFile = "最終飛行距離データ.torvel";
const char* const kScreenshot = "スクリーンショット/Torvelプレイ画面_1.bmp";

// Title, a RollPlay run with the emitter firing, retirement to the menu
// with M, and a screenshot on the mode select screen.
const char* const kPlayKeys =
    "1 1 RETURN\n"
    "40 40 RETURN\n"
    "700 700 M\n"
    "800 800 LCONTROL\n";
constexpr long kPlayFrames = 820;

struct Outcome {
    ProcessResult process;
    std::string record;
    std::string screenshot;
};

// One headless run of kPlayKeys in a fresh working folder.
Outcome Play(const std::string& seed) {
    TempWorkFolder folder;
    WriteTextFile("play.keys", kPlayKeys);
    Outcome o;
    o.process = RunTorvel({"--headless", "--frames", std::to_string(kPlayFrames), "--keys", "play.keys", "--seed",
                           seed, "--now", "2026-04-05 06:07:08", "--trace", "-"});
    o.record = folder.read(kRecordFile);
    o.screenshot = folder.read(kScreenshot);
    return o;
}

class HeadlessDeterminism : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        first = new Outcome(Play("1"));
        second = new Outcome(Play("1"));
        otherSeed = new Outcome(Play("2"));
    }
    static void TearDownTestSuite() {
        delete first, delete second, delete otherSeed;
        first = second = otherSeed = nullptr;
    }
    static Outcome* first;
    static Outcome* second;
    static Outcome* otherSeed;
};
Outcome* HeadlessDeterminism::first = nullptr;
Outcome* HeadlessDeterminism::second = nullptr;
Outcome* HeadlessDeterminism::otherSeed = nullptr;

TEST_F(HeadlessDeterminism, TheSameArgumentsGiveByteIdenticalTraceRecordsAndScreenshot) {
    ASSERT_EQ(first->process.exitCode, 0) << first->process.err;
    ASSERT_EQ(second->process.exitCode, 0) << second->process.err;
    const std::vector<TraceLine> trace = ParseTrace(first->process.out);
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back().frame, kPlayFrames);
    // The play reached what it is meant to show: a retirement record and a screenshot.
    EXPECT_EQ(FramesOf(trace, "RecordFileWrite", "").size(), 2u);
    EXPECT_EQ(FramesOf(trace, "SaveDrawScreen", kScreenshot), std::vector<long>{800});

    EXPECT_TRUE(first->process.out == second->process.out) << "the traces differ";
    EXPECT_EQ(first->record.size(), kRecordFileSize);
    EXPECT_TRUE(first->record == second->record) << "the record files differ";
    EXPECT_FALSE(first->screenshot.empty());
    EXPECT_TRUE(first->screenshot == second->screenshot) << "the screenshots differ";
}

TEST_F(HeadlessDeterminism, AnotherSeedFiresTheEmitterAtOtherFrames) {
    ASSERT_EQ(otherSeed->process.exitCode, 0) << otherSeed->process.err;
    const std::string shot = "data/se/shoot.wav 1 1";
    const std::vector<long> shots1 = FramesOf(ParseTrace(first->process.out), "PlaySound", shot);
    const std::vector<long> shots2 = FramesOf(ParseTrace(otherSeed->process.out), "PlaySound", shot);
    EXPECT_GE(shots1.size(), 3u);
    EXPECT_GE(shots2.size(), 3u);
    EXPECT_NE(shots1, shots2);
}

TEST_F(HeadlessDeterminism, AScreenshotIsA700x550Bitmap) {
    const std::string& bmp = first->screenshot;
    constexpr size_t kHeader = 54, kRow = 700 * 3;
    ASSERT_EQ(bmp.size(), kHeader + kRow * 550);
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(bmp[at + i]);
        return v;
    };
    EXPECT_EQ(bmp.compare(0, 2, "BM"), 0);
    EXPECT_EQ(u32(18), 700u);
    EXPECT_EQ(u32(22), 550u);
    EXPECT_EQ(uint8_t(bmp[28]), 24);
    // The mode select screen is on it, not an empty buffer.
    EXPECT_NE(bmp.find_first_not_of('\0', kHeader), std::string::npos);
}

// ---- recording ----

void Collect(void* context, const char* line) {
    std::string& out = *static_cast<std::string*>(context);
    out += line;
    out += '\n';
}

// A window whose wall clock runs at its own pace (a minute per frame): the
// recorder may take only its start time from it.
class DriftingWindow : public VirtualBackend {
public:
    using VirtualBackend::VirtualBackend;
    DateTime localTime() override { return AddSeconds(DateTime{2025, 12, 31, 23, 59, 50}, frame() * 60); }
};

// The header the recorder writes: the options a replay needs.
bool ReadHeader(const std::string& keys, std::string& seed, std::string& now, std::string& frames) {
    char s[32], n[32];
    long f = 0;
    if (std::sscanf(keys.c_str(), "# --seed %31s --now \"%19[^\"]\"\n# --frames %ld", s, n, &f) != 3) return false;
    seed = s, now = n, frames = std::to_string(f);
    return true;
}

TEST(HeadlessRecording, ARecordedPlayReplaysHeadlessIntoTheSameGame) {
    // A play driven through the recorder by a scripted "window": menus, the
    // graph with wheel turns, steering, a screenshot, a retirement, and a key
    // still held when the window closes. The date crosses a year.
    std::string liveTrace, liveRecord, liveScreenshot, keys;
    {
        TempWorkFolder folder;
        VirtualBackend::Options o;
        o.seed = 4242;
        o.start = DateTime{2025, 12, 31, 23, 59, 50};
        o.drawPixels = true;
        o.frameLimit = 800;
        DriftingWindow window(o);
        window.holdKey(KEY_RETURN, 1, 1);
        window.turnWheel(5, 1.25);
        window.holdKey(KEY_DOWN, 20, 22);
        window.holdKey(KEY_SPACE, 60, 61);
        window.turnWheel(70, -0.375);
        window.turnWheel(75, 2.5);
        window.holdKey(KEY_RIGHT, 80, 85);
        window.holdKey(KEY_BACK, 100, 100);
        window.holdKey(KEY_RETURN, 160, 160);
        window.holdKey(KEY_LEFT, 560, 600);
        window.holdKey(KEY_LEFT, 590, 610);  // overlaps: one press
        window.holdKey(KEY_RIGHT, 620, 640);
        window.holdKey(KEY_RCONTROL, 650, 655);
        window.holdKey(KEY_UP, 660, 670);
        window.holdKey(KEY_M, 700, 700);
        window.holdKey(KEY_RIGHT, 790, 900);
        RecordingBackend recorder(&window, RecordingBackend::Options{});
        KitUseBackend(&recorder);
        KitSetTrace(Collect, &liveTrace, TRACE_ALL);
        auto game = std::make_unique<Game>();
        StartUp(*game);
        FrameLoop(*game);
        KitSetTrace(nullptr, nullptr, 0);
        KitEnd();
        KitUseBackend(nullptr);

        FILE* f = std::fopen("play.keys", "w");
        ASSERT_TRUE(f);
        EXPECT_TRUE(WriteKeyScript(f, recorder.script(), recorder.seed(), recorder.start(), recorder.frames()));
        std::fclose(f);
        keys = folder.read("play.keys");
        liveRecord = folder.read(kRecordFile);
        liveScreenshot = folder.read(kScreenshot);
    }
    EXPECT_EQ(keys,
              "# --seed 4242 --now \"2025-12-31 23:59:50\"\n"
              "# --frames 800\n"
              "1 1 RETURN\n"
              "5 WHEEL 1.25\n"
              "20 22 DOWN\n"
              "60 61 SPACE\n"
              "70 WHEEL -0.375\n"
              "75 WHEEL 2.5\n"
              "80 85 RIGHT\n"
              "100 100 BACK\n"
              "160 160 RETURN\n"
              "560 610 LEFT\n"
              "620 640 RIGHT\n"
              "650 655 RCONTROL\n"
              "660 670 UP\n"
              "700 700 M\n"
              "790 800 RIGHT\n");
    // The live play really went through the menus and saved records.
    EXPECT_NE(liveTrace.find(" PlaySound data/se/graph.wav 1 1\n"), std::string::npos);
    EXPECT_NE(liveTrace.find(" PlaySound data/se/Go.wav 1 1\n"), std::string::npos);
    ASSERT_EQ(liveRecord.size(), kRecordFileSize);
    // The retirement of the ActionRoll run (slot 15) is dated by frames, not
    // by the window's clock: 23:59:50 plus the frames' seconds.
    const std::vector<long> writes = FramesOf(ParseTrace(liveTrace), "RecordFileWrite", "");
    ASSERT_EQ(writes.size(), 2u);
    const long seconds = writes.back() * kFrameMicros / 1000000;
    ASSERT_GE(seconds, 10);
    ASSERT_LT(seconds, 70);
    int32_t date[6];
    std::memcpy(date, liveRecord.data() + 84800 + 2424 * 15 + 24 * 1, sizeof date);
    const int32_t expected[6] = {2026, 1, 1, 0, 0, int32_t(seconds - 10)};
    EXPECT_EQ(std::vector<int32_t>(date, date + 6), std::vector<int32_t>(expected, expected + 6));

    std::string seed, now, frames;
    ASSERT_TRUE(ReadHeader(keys, seed, now, frames)) << keys;
    TempWorkFolder folder;
    WriteTextFile("play.keys", keys);
    const ProcessResult replay = RunTorvel(
        {"--headless", "--frames", frames, "--keys", "play.keys", "--seed", seed, "--now", now, "--trace", "-"});
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_TRUE(replay.out == liveTrace) << "the replay's trace differs from the recorded play's";
    EXPECT_TRUE(folder.read(kRecordFile) == liveRecord) << "the replay's records differ";
    EXPECT_TRUE(folder.read(kScreenshot) == liveScreenshot) << "the replay's screenshot differs";
}

}  // namespace
