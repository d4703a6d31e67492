// Fuzzes the record file: any bytes as the record file, then the game run
// through every screen it feeds: the mode select on the line and MD the
// input's last bytes choose, that mode's distance graph with keys and the
// wheel, and a run ended by retiring, which saves the records.
#include <cstdint>

#include "kit/backends/virtual_backend.h"
#include "kit/core/kit_core.h"
#include "game/frames.h"
#include "shell/shell.h"
#include "tests/fuzz/fuzz_folder.h"

namespace {

constexpr long kFrameBudget = 700;

constexpr long kFlightFrames = 40;

Game g_game;

// Presses a key in the next frame only every other frame, so each press is
// a fresh one.
struct Driver {
    VirtualBackend& backend;
    long frame = 0;
    bool press(int key) {
        if (frame % 2 != 0) return false;
        backend.holdKey(key, backend.frame() + 1, backend.frame() + 1);
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterFuzzFolder();
    WriteFuzzFile(kRecordFileName, data, size);
    const int md = size > 0 ? data[size - 1] % kMdCount : 0;
    const int line = size > 1 ? data[size - 2] % kModeLineCount : 0;

    VirtualBackend::Options options;
    options.drawPixels = true;  // damaged values reach the rasteriser too
    VirtualBackend backend(options);
    KitUseBackend(&backend);
    StartUp(g_game);
    Driver d{backend};
    int rights = 0, downs = 0, graphSteps = 0;
    bool graphSeen = false, flown = false;
    long flightStart = -1;
    for (; d.frame < kFrameBudget; ++d.frame) {
        if (!RunFrame(g_game)) break;
        const int32_t scene = g_game.shell.Scene;
        if (scene == SceneTitle) {
            d.press(KEY_RETURN);
        } else if (scene == SceneModeSelect) {
            if (flown) break;  // back from the run: done
            if (rights < md) rights += d.press(KEY_RIGHT);
            else if (downs < line) downs += d.press(KEY_DOWN);
            else d.press(graphSeen ? KEY_RETURN : KEY_SPACE);
        } else if (scene == SceneDistanceGraph) {
            graphSeen = true;
            static const int kGraphKeys[] = {KEY_LEFT, KEY_LEFT, KEY_RIGHT, KEY_LEFT, KEY_RIGHT, KEY_RIGHT, KEY_BACK};
            if (graphSteps == 1) backend.turnWheel(backend.frame() + 1, 3.0);
            if (graphSteps == 3) backend.turnWheel(backend.frame() + 1, -7.5);
            if (graphSteps < int(sizeof kGraphKeys / sizeof *kGraphKeys)) graphSteps += d.press(kGraphKeys[graphSteps]);
        } else if (scene == SceneFlight) {
            if (flightStart < 0) flightStart = d.frame;
            flown = true;
            if (d.frame - flightStart > kFlightFrames) d.press(KEY_M);
        }
    }
    KitEnd();
    KitUseBackend(nullptr);
    return 0;
}
