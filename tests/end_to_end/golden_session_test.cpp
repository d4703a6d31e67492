// The golden replay: one whole scripted session, run headless, must give
// exactly the trace, record file and screenshots it gave when the game was
// first finished. Any later feature (window scaling, pause, settings,
// language, sound levels, speed-ups) must leave all of these untouched
// while it is not used. The digests below change only with the game itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/support/game_fixture.h"
#include "tests/support/headless_process.h"

namespace {

constexpr const char* kKeysFile = TORVEL_SOURCE_DIR "/tests/golden/session.keys";
constexpr const char* kRecordFile = "最終飛行距離データ.torvel";

// FNV-1a, 64 bits: enough to tell any change of these files.
uint64_t Digest(const std::string& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

std::string Hex(uint64_t v) {
    char s[17];
    std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(v));
    return s;
}

struct Expected {
    const char* file;  // "" for the trace
    const char* digest;
};

// To renew after a deliberate change of the game: run the test and copy the
// digests it prints.
const Expected kGolden[] = {
    {"", "b175a04aed9d8b39"},
    {"最終飛行距離データ.torvel", "48bff042df31428d"},
    {"スクリーンショット/Torvelプレイ画面_1.bmp", "d0af74c043f8b100"},
    {"スクリーンショット/Torvelプレイ画面_2.bmp", "1697d382185d5e84"},
    {"スクリーンショット/Torvelプレイ画面_3.bmp", "40d5fad8be471783"},
    {"スクリーンショット/Torvelプレイ画面_4.bmp", "c01ef41f6a3477c9"},
    {"スクリーンショット/Torvelプレイ画面_5.bmp", "bed005b4dae48d78"},
    {"スクリーンショット/Torvelプレイ画面_6.bmp", "9df1f6a1a262bbc0"},
};

TEST(GoldenSession, AWholeSessionGivesTheSameTraceRecordsAndScreenshots) {
    TempWorkFolder folder;
    const ProcessResult run = RunTorvel({"--headless", "--frames", "2400", "--keys", kKeysFile, "--seed", "7", "--now",
                                         "2026-05-06 07:08:09", "--trace", "-"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(folder.read(kRecordFile).size(), 327616u);
    for (const Expected& e : kGolden) {
        const std::string bytes = e.file[0] ? folder.read(e.file) : run.out;
        ASSERT_FALSE(bytes.empty()) << (e.file[0] ? e.file : "trace") << " is missing";
        EXPECT_EQ(Hex(Digest(bytes)), e.digest) << (e.file[0] ? e.file : "the trace") << " changed";
    }
}

}  // namespace
