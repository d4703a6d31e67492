// Replays end to end: a scripted session that sets new bests keeps their
// replays; --verify proves each against the record file, --headless
// --replay gives the run's own trace again from its first flight frame,
// and damaged files fail the digest or the match. None of it touches the
// records.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "replay/replay_file.h"
#include "tests/support/game_fixture.h"
#include "tests/support/headless_process.h"

namespace {

constexpr const char* kKeysFile = TORVEL_SOURCE_DIR "/tests/golden/session.keys";

// The trace by frame: each frame's lines without their frame number.
std::map<long, std::vector<std::string>> ByFrame(const std::string& text) {
    std::map<long, std::vector<std::string>> frames;
    for (const TraceLine& t : ParseTrace(text)) frames[t.frame].push_back(t.kind + " " + t.rest);
    return frames;
}

std::string ReadWhole(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> ReplayFiles() {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(kReplayFolder))
        if (e.path().extension() == kReplayExtension) files.push_back(e.path().string());
    return files;
}

class ReplayRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        // The golden session without its screenshots: a screenshot is the
        // shell's, taken and flashed outside the flight, and no replay holds it.
        std::string keys;
        std::istringstream in(ReadWhole(kKeysFile));
        for (std::string line; std::getline(in, line);)
            if (line.find("CONTROL") == std::string::npos) keys += line + "\n";
        WriteTextFile("session.keys", keys);
        session_ = RunTorvel({"--headless", "--frames", "2400", "--keys", "session.keys", "--seed", "7", "--now",
                              "2026-05-06 07:08:09", "--trace", "-"});
        ASSERT_EQ(session_.exitCode, 0) << session_.err;
        records_ = folder_.read(kRecordFileName);
        ASSERT_EQ(records_.size(), kRecordFileSize);
    }
    double BestInRecords(int slot) const {
        double best;
        std::memcpy(&best, records_.data() + slot * sizeof(double), sizeof best);
        return best;
    }

    TempWorkFolder folder_;
    ProcessResult session_;
    std::string records_;
};

}  // namespace

TEST_F(ReplayRoundTrip, EachNewBestIsKeptVerifiedAndReplayedFrameForFrame) {
    const std::vector<std::string> files = ReplayFiles();
    // The session sets the first best of two modes.
    ASSERT_EQ(files.size(), 2u);
    const auto original = ByFrame(session_.out);
    for (const std::string& file : files) {
        Replay replay;
        std::string error;
        ASSERT_TRUE(ReadReplayFile(file.c_str(), replay, error)) << error;
        EXPECT_EQ(replay.distance, BestInRecords(replay.slot)) << file;

        const ProcessResult verify = RunTorvel({"--verify", file});
        EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;
        char reached[64];
        std::snprintf(reached, sizeof reached, "%.2f m reached", BestInRecords(replay.slot));
        EXPECT_NE(verify.out.find(reached), std::string::npos) << verify.out;
        EXPECT_NE(verify.out.find(": match"), std::string::npos) << verify.out;

        const ProcessResult played = RunTorvel({"--headless", "--replay", file, "--trace", "-"});
        ASSERT_EQ(played.exitCode, 0) << played.err;
        const auto replayed = ByFrame(played.out);
        ASSERT_EQ(replayed.rbegin()->first, long(replay.frames));
        // The run ended in the frame of one of the session's record saves;
        // counted back from there, every frame traces the same.
        bool found = false;
        for (const auto& [frame, lines] : original) {
            if (std::find(lines.begin(), lines.end(), "RecordFileWrite ") == lines.end()) continue;
            const long first = frame - long(replay.frames) + 1;
            bool same = first >= 1;
            for (long k = 1; same && k <= long(replay.frames); ++k) {
                const auto a = original.find(first + k - 1), b = replayed.find(k);
                same = a != original.end() && b != replayed.end() && a->second == b->second;
            }
            found = found || same;
        }
        EXPECT_TRUE(found) << file << " does not trace as any run of the session";
    }
    // Playing and verifying left the records as the session left them.
    EXPECT_EQ(folder_.read(kRecordFileName), records_);
}

// A kept run holds one key run per change of keys, not one per frame: the
// runs cover the run's frames, no run holds the same keys as the one before
// it, and the session's steady stretches are single long runs, so a long
// run's file grows with its key changes only.
TEST_F(ReplayRoundTrip, AKeptRunHoldsOneKeyRunPerChangeOfKeys) {
    const std::vector<std::string> files = ReplayFiles();
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        Replay replay;
        std::string error;
        ASSERT_TRUE(ReadReplayFile(file.c_str(), replay, error)) << error;
        ASSERT_FALSE(replay.keys.empty());
        uint32_t covered = 0, longest = 0;
        size_t repeated = 0;  // runs holding the same keys as the run before
        for (size_t i = 0; i < replay.keys.size(); ++i) {
            covered += replay.keys[i].frames;
            longest = std::max(longest, replay.keys[i].frames);
            repeated += i > 0 && replay.keys[i].held == replay.keys[i - 1].held;
        }
        const std::string runs = std::to_string(replay.keys.size()) + " key runs in " +
                                 std::to_string(replay.frames) + " frames";
        EXPECT_EQ(covered, replay.frames);
        EXPECT_EQ(repeated, 0u) << runs;
        EXPECT_GE(longest, 60u) << runs;
    }
}

TEST_F(ReplayRoundTrip, AChangedByteFailsTheDigestAndAChangedDistanceTheMatch) {
    const std::string file = ReplayFiles().at(0);
    std::string bytes = folder_.read(file);
    bytes[bytes.size() / 2] ^= 0x10;
    WriteTextFile("changed.torvel-replay", bytes);
    const ProcessResult damaged = RunTorvel({"--verify", "changed.torvel-replay"});
    EXPECT_EQ(damaged.exitCode, 2);
    EXPECT_NE(damaged.err.find("digest does not match"), std::string::npos) << damaged.err;

    // A file whose digest was made again for a better distance replays
    // into its true distance, which does not match.
    Replay replay;
    std::string error;
    ASSERT_TRUE(ReadReplayFile(file.c_str(), replay, error)) << error;
    replay.distance += 100;
    ASSERT_TRUE(KeepReplayFile("boasted.torvel-replay", replay, error)) << error;
    const ProcessResult boasted = RunTorvel({"--verify", "boasted.torvel-replay"});
    EXPECT_EQ(boasted.exitCode, 1) << boasted.out << boasted.err;
    EXPECT_NE(boasted.out.find("NO MATCH"), std::string::npos) << boasted.out;

    const ProcessResult unreadable = RunTorvel({"--headless", "--replay", "missing.torvel-replay"});
    EXPECT_EQ(unreadable.exitCode, 2);
    EXPECT_NE(unreadable.err.find("missing.torvel-replay"), std::string::npos) << unreadable.err;
}
