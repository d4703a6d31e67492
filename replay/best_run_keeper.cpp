#include "replay/best_run_keeper.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "replay/replay_file.h"

namespace {

// Key changes of a long run, reserved once so recording allocates nothing
// in the frames of an ordinary run.
constexpr size_t kReservedKeyRuns = 1 << 16;

struct Keeper {
    // Made before the game starts: no frame allocates for it.
    Keeper() { replay.keys.reserve(kReservedKeyRuns); }
    bool on = false;
    uint32_t run = 0;
    Replay replay;
    // The slot's best as the run started, to see the run beat it.
    double bestBefore = 0;
};

Keeper g_keeper;

Keeper& K() { return g_keeper; }

uint16_t HeldKeys() {
    uint16_t held = 0;
    for (int i = 0; i < kReplayKeyCount; ++i)
        if (IsKeyDown(kReplayKeys[i])) held |= uint16_t(1u << i);
    return held;
}

// The state the frame loop's next frame, the run's first, starts from.
void BeginRun(Keeper& k, const Game& g) {
    Replay& r = k.replay;
    r.keys.clear();
    r.wheel.clear();
    r.gameVersion = ReplayGameVersion();
    r.frames = 0;
    r.end = ReplayCrashed;
    r.slot = CurrentSlot(g);
    ReplayStart& s = r.start;
    s.flight = g.flight;
    std::memcpy(s.balls, g.balls, sizeof s.balls);
    std::memcpy(s.trails, g.trails, sizeof s.trails);
    s.mdIndex = g.select.mdIndex;
    s.screenshotFlash = g.shell.screenshotFlash;
    s.randomState = KitRandomState();
    GetLocalDateTime(&s.date);
    k.on = true;
    ++k.run;
}

void RecordFrame(Keeper& k, const Game& g) {
    Replay& r = k.replay;
    const uint16_t held = HeldKeys();
    if (!r.keys.empty() && r.keys.back().held == held) ++r.keys.back().frames;
    else r.keys.push_back({1, held});
    ++r.frames;
    const RecordFile& records = g.records;
    if (r.frames == 1) {
        // The slot's records as the run saw them: after its first frame
        // counted the play, and after any newer record file was taken up
        // at the change of screen that started it.
        const int32_t plays = records.playCount[r.slot];
        r.start.slotPlays = plays > 0 ? plays - 1 : plays;
        r.start.slotBest = records.bestDistance[r.slot];
        k.bestBefore = r.start.slotBest;
        if (plays < 1) k.on = false;  // damaged counts keep no history
        return;
    }
    if (std::memcmp(&records.bestDistance[r.slot], &k.bestBefore, sizeof(double)) != 0) {
        k.on = false;
        r.distance = records.bestDistance[r.slot];
        std::string error;
        if (!KeepReplayFile(ReplayPathForSlot(r.slot, g.select.MDs), r, error))
            std::fprintf(stderr, "torvel: the replay of the new best could not be kept: %s\n", error.c_str());
        return;
    }
    if (r.frames >= kMaxReplayFrames) k.on = false;
}

}  // namespace

void KeepBestRuns(Game& g, int32_t sceneOfFrame) {
    Keeper& k = K();
    if (k.on && sceneOfFrame == SceneFlight) RecordFrame(k, g);
    if (g.shell.Scene != SceneFlight) k.on = false;
    // A run starts with its play not yet counted: from the mode select, and
    // after every restart.
    if (g.shell.Scene == SceneFlight && g.flight.playCounted == 0) BeginRun(k, g);
}

bool RecordedRun(uint32_t& run, uint32_t& framesDone) {
    const Keeper& k = K();
    run = k.run;
    framesDone = k.replay.frames;
    return k.on;
}
