// Fuzzes the record file fast: the game starts once, and each input is read
// as the record file into a fresh copy of the started game, which then goes
// through every screen the records feed for a few frames, pictures not drawn
// (their draw calls and texts still made): the mode select with its cursor on
// the line and MD the input's last bytes choose, that mode's distance graph with keys and
// the wheel, and a short run ended by retiring, which saves the records.
// The whole-game target (fuzz_records.cpp) keeps the depth of a real start
// and drawn pixels; this one gets through hundreds of files a second.
#include <cstdint>
#include <cstring>

#include "kit/backends/virtual_backend.h"
#include "kit/core/kit_core.h"
#include "game/frames.h"
#include "shell/shell.h"
#include "tests/fuzz/fuzz_folder.h"

namespace {

constexpr long kFrameBudget = 120;
constexpr long kFlightFrames = 6;

Game g_started;
Game g_game;

VirtualBackend& StartedOnce() {
    static VirtualBackend* backend = [] {
        EnterFuzzFolder();
        auto* b = new VirtualBackend(VirtualBackend::Options{});  // lives as long as the fuzzer
        KitUseBackend(b);
        StartUp(g_started);
        return b;
    }();
    return *backend;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VirtualBackend& backend = StartedOnce();
    backend.clearScript();  // the keys of earlier inputs are behind it
    WriteFuzzFile(kRecordFileName, data, size);
    std::memcpy(&g_game, &g_started, sizeof g_game);
    char why[512];
    if (RecordFileLoad(g_game.records, kRecordFileName, why, sizeof why) == RECORD_READ_REFUSED) return 0;
    // The cursor put where the input's last bytes choose, as the keys would.
    g_game.select.mdIndex = size > 0 ? data[size - 1] % kMdCount : 0;
    g_game.select.modeCursor = size > 1 ? data[size - 2] % kModeLineCount : 0;

    // A key pressed in the next frame only, every other frame, so each
    // press is a fresh one.
    long frame = 0;
    auto press = [&](int key) {
        if (frame % 2 != 0) return false;
        backend.holdKey(key, backend.frame() + 1, backend.frame() + 1);
        return true;
    };
    int graphSteps = 0;
    bool graphSeen = false, flown = false;
    long flightStart = -1;
    for (; frame < kFrameBudget; ++frame) {
        if (!RunFrame(g_game)) break;
        const int32_t scene = g_game.shell.Scene;
        if (scene == SceneTitle) {
            press(KEY_RETURN);
        } else if (scene == SceneModeSelect) {
            if (flown) break;  // back from the run: done
            press(graphSeen ? KEY_RETURN : KEY_SPACE);
        } else if (scene == SceneDistanceGraph) {
            graphSeen = true;
            static const int kGraphKeys[] = {KEY_LEFT, KEY_RIGHT, KEY_RIGHT, KEY_BACK};
            if (graphSteps == 1) backend.turnWheel(backend.frame() + 1, 3.0);
            if (graphSteps == 2) backend.turnWheel(backend.frame() + 1, -7.5);
            if (graphSteps < int(sizeof kGraphKeys / sizeof *kGraphKeys)) graphSteps += press(kGraphKeys[graphSteps]);
        } else if (scene == SceneFlight) {
            if (flightStart < 0) flightStart = frame;
            flown = true;
            if (frame - flightStart > kFlightFrames) press(KEY_M);
        }
    }
    return 0;
}
