// Replay files as bytes: what is written reads back the same, and damaged
// or foreign files are refused with their reason, never played.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "replay/replay_file.h"
#include "replay/replay_format.h"
#include "tests/support/game_fixture.h"

namespace {

// A small replay as the game writes one: DIF Lv.3 at MD 10, 300 frames.
Replay SmallReplay() {
    Replay r;
    r.gameVersion = ReplayGameVersion();
    ReplayStart& s = r.start;
    // The level stands here and again in the slot below, which RecordSlotFor makes from the same
    // MD index 2 and level 3; the name and path tests rely on the two agreeing.
    s.flight.levelFixed = 1;
    s.flight.level = 3;
    s.flight.countdownValue = 3;
    s.flight.fireRateByLevel[3] = 3;
    s.mdIndex = 2;
    s.slotBest = 12.5;
    s.slotPlays = 4;
    s.randomState = 0x1234567887654321ull;
    s.date = {2026, 5, 6, 7, 8, 9};
    // One ball and one trail segment are set well inside their pools, so the round trip has to
    // carry data at an index and not just rows of zeros.
    s.balls[7] = LaserBall{10, 20, 1, 2, 0.5, 3, 1};
    s.trails[2999] = TrailSegment{1, 2, 3, 4, 5, 1};
    r.slot = RecordSlotFor(2, 0, 1, 3);
    r.frames = 300;
    r.distance = 101.25;
    // Each run is a number of frames and a mask of held keys: none, then bit 2, then bits 3 and 0
    // together. The runs must add up to r.frames (120 + 60 + 120 = 300), or decoding refuses the
    // replay.
    r.keys = {{120, 0}, {60, 1 << 2}, {120, 1 << 3 | 1 << 0}};
    r.wheel = {{5, 1.5}};
    return r;
}

// Gives the reason for a refusal, or "(read)" when the bytes decode. That word holds none of the
// reasons looked for below, so a damaged file that is accepted fails its case. A refusal without a
// reason fails here.
std::string Refusal(const std::vector<uint8_t>& bytes) {
    Replay out;
    std::string error;
    if (DecodeReplay(bytes.data(), bytes.size(), out, error)) return "(read)";
    EXPECT_FALSE(error.empty());
    return error;
}

}  // namespace

TEST(ReplayFormat, WhatIsWrittenReadsBackTheSame) {
    const Replay r = SmallReplay();
    const std::vector<uint8_t> bytes = EncodeReplay(r);
    Replay back;
    std::string error;
    ASSERT_TRUE(DecodeReplay(bytes.data(), bytes.size(), back, error)) << error;
    EXPECT_EQ(back.slot, r.slot);
    EXPECT_EQ(back.frames, r.frames);
    EXPECT_EQ(back.distance, r.distance);
    EXPECT_EQ(back.start.randomState, r.start.randomState);
    EXPECT_EQ(back.start.slotBest, r.start.slotBest);
    EXPECT_EQ(back.start.slotPlays, r.start.slotPlays);
    // Compared as raw bytes, so every field of the flight state counts, including ones added
    // later.
    EXPECT_EQ(std::memcmp(&back.start.flight, &r.start.flight, sizeof r.start.flight), 0);
    EXPECT_EQ(std::memcmp(back.start.balls, r.start.balls, sizeof r.start.balls), 0);
    EXPECT_EQ(std::memcmp(back.start.trails, r.start.trails, sizeof r.start.trails), 0);
    // Stops the test on a different count, as the loop indexes back.keys by the size of r.keys.
    ASSERT_EQ(back.keys.size(), r.keys.size());
    for (size_t i = 0; i < r.keys.size(); ++i) {
        EXPECT_EQ(back.keys[i].frames, r.keys[i].frames);
        EXPECT_EQ(back.keys[i].held, r.keys[i].held);
    }
    ASSERT_EQ(back.wheel.size(), 1u);
    EXPECT_EQ(back.wheel[0].notches, 1.5);
    // MD index 2 picks 10 from the table. The temporary vector lives until the whole expression
    // ends, so its data() holds for the call.
    EXPECT_EQ(SlotName(back.slot, std::vector<int32_t>{100, 30, 10, 1}.data()), "DIF Lv.3 MD:10");
}

TEST(ReplayFormat, DamagedAndForeignFilesAreRefusedWithTheirReason) {
    const std::vector<uint8_t> good = EncodeReplay(SmallReplay());
    // Byte offsets of fields: frame count at 30, distance at 34, the first
    // key run's held mask after the flight state and the pools.
    auto changed = [&](size_t at, uint8_t by) {
        // XOR with a nonzero value changes the byte whatever it held, while a fixed value might
        // equal the old one.
        std::vector<uint8_t> b = good;
        b[at] ^= by;
        return b;
    };
    // Changes the replay before encoding it, so the digest fits the contents and the refusal has
    // to come from the check of the field itself.
    auto encoded = [](void (*change)(Replay&)) {
        Replay r = SmallReplay();
        change(r);
        return EncodeReplay(r);
    };
    // Counted back from the end: 32 + 4 + 12 bytes follow the three key runs of 6 bytes each, and
    // 4 more skip the first run's frame count, which lands 62 bytes before the end. Another number
    // of key runs in SmallReplay moves this offset.
    const size_t keyByte = good.size() - 32 - 4 - 12 - 3 * 6 + 4;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // The reason is a part of the message, and it also fixes which check speaks first: a changed
    // format version must be named as such although the digest no longer fits either. With 299
    // frames the key runs still add up to 300, the number the message gives. NaN needs its own
    // case because every ordered comparison with it is false, so a check for "too small or too
    // large" alone would let it pass.
    const Case cases[] = {
        {"empty", {}, "empty"},
        {"text", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}, "not a replay file"},
        {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 40), "digest"},
        {"half", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2), "digest"},
        {"magic only", std::vector<uint8_t>(good.begin(), good.begin() + 12), "cut short"},
        {"a changed key byte", changed(keyByte, 0x01), "digest"},
        {"a changed distance", changed(34 + 7, 0x01), "digest"},
        {"a changed digest", changed(good.size() - 1, 0x80), "digest"},
        {"another format version", changed(8, 0x03), "format version"},
        {"another game version", encoded([](Replay& r) { r.gameVersion = "0.99"; }), "game version 0.99"},
        {"a huge frame count", encoded([](Replay& r) { r.frames = 4000000000u; }), "frame count 4000000000"},
        {"keys not covering the frames", encoded([](Replay& r) { r.frames = 299; }), "cover 300 frames"},
        {"a level beyond the tables", encoded([](Replay& r) { r.start.flight.level = 1e9; }), "start state"},
        // Beyond any int: judged before the mode is read from it.
        {"a level beyond an int", encoded([](Replay& r) { r.start.flight.level = 1e300; }), "start state"},
        {"a level that is no number", encoded([](Replay& r) { r.start.flight.level = std::nan(""); }), "start state"},
        {"a key beyond the game's", encoded([](Replay& r) { r.keys[0].held = 1 << 15; }), "keys"},
        {"a wheel turn after the end", encoded([](Replay& r) { r.wheel[0].frame = 301; }), "wheel"},
        {"a date that cannot be", encoded([](Replay& r) { r.start.date.month = 13; }), "date"},
    };
    // EXPECT rather than ASSERT, so one failing case does not hide those after it.
    for (const Case& c : cases) EXPECT_NE(Refusal(c.bytes).find(c.reason), std::string::npos) << c.what << ": " << Refusal(c.bytes);
}

TEST(ReplayFile, KeepingANewBestKeepsThePreviousOneAsPrev) {
    TempWorkFolder folder(false);
    const std::string path = "replays/DIF-Lv3-MD10.torvel-replay";
    Replay first = SmallReplay();
    Replay second = SmallReplay();
    // The distance is what tells the two replays apart once they are read back.
    second.distance = 202.5;
    std::string error;
    ASSERT_TRUE(KeepReplayFile(path, first, error)) << error;
    // The first keep finds no earlier best, so there is nothing to set aside.
    EXPECT_FALSE(folder.exists(path + ".prev"));
    ASSERT_TRUE(KeepReplayFile(path, second, error)) << error;
    Replay now, before;
    ASSERT_TRUE(ReadReplayFile(path.c_str(), now, error)) << error;
    ASSERT_TRUE(ReadReplayFile((path + ".prev").c_str(), before, error)) << error;
    EXPECT_EQ(now.distance, 202.5);
    EXPECT_EQ(before.distance, 101.25);
    // The path written by hand above must be the one the slot itself leads to.
    EXPECT_EQ(ReplayPathForSlot(first.slot, std::vector<int32_t>{100, 30, 10, 1}.data()), path);
    // Nothing half-written is left beside them.
    int files = 0;
    // Adds 1 for each regular file: the best and its .prev make 2, and a leftover temporary file
    // would make 3.
    for (const auto& entry : std::filesystem::directory_iterator("replays")) files += entry.is_regular_file();
    EXPECT_EQ(files, 2);
}

TEST(ReplayFile, AFileThatCannotBeReadIsSaidWithItsPath) {
    TempWorkFolder folder(false);
    Replay r;
    std::string error;
    EXPECT_FALSE(ReadReplayFile("missing.torvel-replay", r, error));
    EXPECT_NE(error.find("missing.torvel-replay: "), std::string::npos) << error;
    // A folder exists and on POSIX can even be opened for reading, so it has to be refused for its
    // type, unlike the missing file above.
    mkdir("a-folder", 0755);
    EXPECT_FALSE(ReadReplayFile("a-folder", r, error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}
