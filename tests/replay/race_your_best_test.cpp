// Race your best: off (the default, and always headless) it changes nothing
// (the golden session proves that); on, the session's trace is the same
// but for the ghost's own drawing, drawn where the best run's craft was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/backends/key_script.h"
#include "kit/core/settings_in_force.h"
#include "tests/support/game_fixture.h"
#include "tests/support/headless_process.h"

namespace {

constexpr const char* kKeysFile = TORVEL_SOURCE_DIR "/tests/golden/session.keys";
constexpr long kFrames = 2400;

// The golden session played in this folder with the ghost on or off; the
// records and replays it finds are put back afterwards, so each play
// starts from the same.
std::vector<std::string> Session(bool raceYourBest) {
    KeyScript script;
    std::string error;
    EXPECT_TRUE(ReadKeyScript(kKeysFile, script, error)) << error;
    // Without its screenshots, which would number on from one play to the next.
    std::vector<KeySpan> spans;
    for (const KeySpan& k : script.spans)
        if (k.code != KEY_LCONTROL && k.code != KEY_RCONTROL) spans.push_back(k);
    script.spans = spans;
    VirtualBackend::Options options;
    options.seed = 7;
    options.start = {2026, 5, 6, 7, 8, 9};
    PlayerSettings settings;
    settings.raceYourBest = raceYourBest;
    KitApplySettings(settings);
    GameRun run(options);
    run.backend().addScript(script);
    run.frames(kFrames);
    KitApplySettings(PlayerSettings{});
    std::vector<std::string> lines;
    for (const std::string& l : run.trace()) lines.push_back(l);
    return lines;
}

bool IsGhostBlend(const std::string& line) { return line.find(" SetBlendMode 1 ") != std::string::npos; }
bool IsGhostCraft(const std::string& line) {
    return line.find(" DrawImagePivotScaled data/image/Crasher4.png ") != std::string::npos;
}

}  // namespace

TEST(RaceYourBest, OnItAddsOnlyTheGhostsDrawingToTheTrace) {
    TempWorkFolder folder;
    Session(false);  // sets the bests the later plays race
    const std::string records = folder.read(kRecordFileName);
    ASSERT_TRUE(folder.exists("replays/DIF-Lv8-MD10.torvel-replay"));
    auto restore = [&] { WriteTextFile(kRecordFileName, records); };

    restore();
    const std::vector<std::string> off = Session(false);
    restore();
    const std::vector<std::string> on = Session(true);

    // Walk both: every line of the plain trace is there in order, and what
    // is more is a ghost: its blend, then the best run's craft.
    size_t i = 0, j = 0;
    int ghosts = 0;
    while (i < off.size() && j < on.size()) {
        if (off[i] == on[j]) {
            ++i, ++j;
            continue;
        }
        ASSERT_TRUE(j + 1 < on.size() && IsGhostBlend(on[j]) && IsGhostCraft(on[j + 1]))
            << "not a ghost at " << on[j] << " (instead of " << off[i] << ")";
        j += 2;
        ++ghosts;
    }
    EXPECT_EQ(i, off.size());
    while (j + 1 < on.size() && IsGhostBlend(on[j]) && IsGhostCraft(on[j + 1])) j += 2, ++ghosts;
    EXPECT_EQ(j, on.size());
    // The session flies the raced modes again for hundreds of frames.
    EXPECT_GT(ghosts, 300);
}
