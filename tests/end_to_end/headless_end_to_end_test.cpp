// A whole play through the headless binary: title, mode select, a RollPlay
// run at MD 1 that crashes on its first hit, the result, and back to the
// mode select with the new records, checked on the trace and on the bytes
// of the record file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <utility>

#include "records/record_file.h"
#include "tests/support/game_fixture.h"
#include "tests/support/headless_process.h"

namespace {

// RETURN on the title's first frame hands over at once; LEFT three times,
// each after the last MD slide has finished, takes MD 100 down to 1; RETURN
// on the fully faded-in mode select starts the run. No key after that: the
// craft stays where it settles so a homing ball reaches it.
const char* const kToTheRun =
    "1 1 RETURN\n"
    "10 12 LEFT\n"
    "100 102 LEFT\n"
    "190 192 LEFT\n"
    "260 260 RETURN\n";
constexpr long kStartPressed = 260;
constexpr long kRunScene = kStartPressed + 86;  // the fade-out from full presence
constexpr long kRunFrame1 = kRunScene + 1;
constexpr long kGo = kRunFrame1 + 302;
constexpr long kHitWait = 1800;  // half a minute of flight
constexpr long kReturnAfterRest = 30;
constexpr int kSlot = 60;  // RollPlay at MD 1
const char* const kNow = "2026-02-03 04:05:06";

std::vector<TraceLine> Before(const std::vector<TraceLine>& trace, long frame, const std::string& kinds) {
    std::vector<TraceLine> out;
    for (const TraceLine& t : trace)
        if (t.frame < frame && kinds.find("," + t.kind + ",") != std::string::npos) out.push_back(t);
    return out;
}

std::string Joined(const std::vector<TraceLine>& trace) {
    std::string s;
    for (const TraceLine& t : trace) s += std::to_string(t.frame) + " " + t.kind + " " + t.rest + "\n";
    return s;
}

bool HasText(const std::vector<TraceLine>& trace, long frame, const std::string& tail) {
    for (const std::string& rest : LinesIn(trace, frame, "PrintTextWithFont"))
        if (rest.size() >= tail.size() && rest.compare(rest.size() - tail.size(), tail.size(), tail) == 0)
            return true;
    return false;
}

void Put(std::string& b, size_t at, const void* v, size_t n) { std::memcpy(&b[at], v, n); }

TEST(HeadlessEndToEnd, ACrashedRunIsRecordedAndShownBackOnTheModeSelect) {
    TempWorkFolder folder;
    const std::string sounds = "Scene,PlaySound,RecordFileWrite";

    // First pass: find the hit and the rest of the crashed craft.
    WriteTextFile("run.keys", kToTheRun);
    const ProcessResult first =
        RunTorvel({"--headless", "--frames", std::to_string(kGo + kHitWait), "--keys", "run.keys", "--now", kNow,
                   "--trace", "-", "--trace-only", sounds});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::vector<TraceLine> t1 = ParseTrace(first.out);
    const std::vector<long> hits = FramesOf(t1, "PlaySound", "data/se/hit.wav 1 1");
    ASSERT_FALSE(hits.empty()) << "no laser ball hit the still craft within " << kHitWait
                               << " frames after GO (frame " << kGo << ")";
    const std::vector<long> rests = FramesOf(t1, "PlaySound", "data/se/clear.wav 1 1");
    ASSERT_EQ(rests.size(), 1u) << "the craft hit in frame " << hits[0] << " never came to rest as crashed";
    const long rest = rests[0];
    EXPECT_GT(rest, hits[0]);
    EXPECT_EQ(FramesOf(t1, "RecordFileWrite", ""), std::vector<long>{rest});
    std::remove("最終飛行距離データ.torvel");

    // Second pass: the same play, then RETURN on the result screen.
    const long back = rest + kReturnAfterRest;
    WriteTextFile("run.keys", std::string(kToTheRun) + std::to_string(back) + " " + std::to_string(back) + " RETURN\n");
    const ProcessResult second =
        RunTorvel({"--headless", "--frames", std::to_string(back + 90), "--keys", "run.keys", "--now", kNow,
                   "--trace", "-", "--trace-only", sounds + ",PrintTextWithFont"});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    const std::vector<TraceLine> t2 = ParseTrace(second.out);
    const std::string kinds = ",Scene,PlaySound,RecordFileWrite,";
    EXPECT_EQ(Joined(Before(t2, back, kinds)), Joined(Before(t1, back, kinds))) << "the replay went another way";

    // The screens change where they must.
    std::vector<std::pair<long, std::string>> scenes;
    for (const TraceLine& t : t2)
        if (t.kind == "Scene") scenes.emplace_back(t.frame, t.rest);
    const std::vector<std::pair<long, std::string>> expectedScenes = {{1, "2"}, {kRunScene, "1"}, {back, "2"}};
    EXPECT_EQ(scenes, expectedScenes);

    // The run's sounds: engine and jingle, the countdown beeps, GO.
    EXPECT_EQ(FramesOf(t2, "PlaySound", "data/se/engstart.wav 1 1"), std::vector<long>{1});
    EXPECT_EQ(FramesOf(t2, "PlaySound", "data/se/selmddown.wav 1 1"), (std::vector<long>{10, 100, 190}));
    EXPECT_EQ(FramesOf(t2, "PlaySound", "data/se/gamestart.wav 1 1"), std::vector<long>{kStartPressed});
    EXPECT_EQ(FramesOf(t2, "PlaySound", "data/se/flight2.wav 3 1"), std::vector<long>{kRunFrame1});
    EXPECT_EQ(FramesOf(t2, "PlaySound", "data/se/gmstmodeindf.wav 1 1"), std::vector<long>{kRunFrame1});
    EXPECT_EQ(FramesOf(t2, "PlaySound", "data/se/321.wav 1 1"),
              (std::vector<long>{kRunFrame1 + 120, kRunFrame1 + 180, kRunFrame1 + 241}));
    EXPECT_EQ(FramesOf(t2, "PlaySound", "data/se/Go.wav 1 1"), std::vector<long>{kGo});
    const std::vector<long> checks = FramesOf(t2, "PlaySound", "data/se/check.wav 1 1");
    ASSERT_FALSE(checks.empty());
    EXPECT_EQ(checks[0], kGo);
    EXPECT_EQ(FramesOf(t2, "PlaySound", "data/se/return.wav 1 1"), std::vector<long>{back});

    // The record file: exactly one play of slot 60, its history entry, best and total.
    const std::string bytes = folder.read("最終飛行距離データ.torvel");
    ASSERT_EQ(bytes.size(), kRecordFileSize);
    double d;
    std::memcpy(&d, bytes.data() + 4000 + 808 * kSlot + 8, sizeof d);
    EXPECT_GT(d, 0.0);
    const long seconds = 6 + 60 * 5 + 3600 * 4 + rest * 16666 / 1000000;
    ASSERT_LT(seconds, 24 * 3600);
    const int32_t date[6] = {2026, 2, 3, int32_t(seconds / 3600), int32_t(seconds / 60 % 60), int32_t(seconds % 60)};
    const int32_t one = 1;
    std::string expected(kRecordFileSize, '\0');
    Put(expected, 8 * kSlot, &d, 8);
    Put(expected, 800 + 24 * kSlot, date, 24);
    Put(expected, 3200 + 4 * kSlot, &one, 4);
    Put(expected, 3600 + 4 * kSlot, &one, 4);
    Put(expected, 4000 + 808 * kSlot + 8, &d, 8);
    Put(expected, 84800 + 2424 * kSlot + 24, date, 24);
    Put(expected, 327200, &d, 8);
    EXPECT_TRUE(bytes == expected) << "the record file holds more or other than the one play";

    // The result screen shows that distance as a new best.
    char metres[64], when[64];
    std::snprintf(metres, sizeof metres, "%.2fm", d);
    std::snprintf(when, sizeof when, "%04d/%02d/%02d %02d:%02d:%02d", date[0], date[1], date[2], date[3], date[4],
                  date[5]);
    for (long f : {rest, back}) {
        EXPECT_TRUE(HasText(t2, f, std::string("262 265 255,255,255 0 \"最終飛行距離：") + metres + "\"")) << f;
        EXPECT_TRUE(HasText(t2, f, "437 255 255,255,0 2 \"HIGH SCORE !!\"")) << f;
        EXPECT_TRUE(HasText(t2, f, "305 415 255,255,255 11 \"Enter To Return\"")) << f;
    }
    // Back on the mode select, RollPlay at MD 1 shows the new record.
    const long menu = back + 60;
    EXPECT_TRUE(HasText(t2, menu, std::string("255,255,255 8 \"最高記録：") + when + " 1回目 　1回プレイ\""));
    EXPECT_TRUE(HasText(t2, menu, std::string("0,255,0 6 \"RollPlay MD:1 : 最高:") + metres + "\""));
    EXPECT_TRUE(HasText(t2, menu, "ActionRoll MD:1 : 最高:0.00m\""));
    bool total = false;
    for (const std::string& r : LinesIn(t2, menu, "PrintTextWithFont"))
        total = total || r.find(std::string("合計最高距離/全合計距離 : ") + metres + "/" + metres) != std::string::npos;
    EXPECT_TRUE(total) << "the sum of the bests and the total are not the run's distance";
}

}  // namespace
