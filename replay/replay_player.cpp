/*
 * Replays a recorded run by swapping the kit's key source and random state around each frame and
 * putting them back afterwards. ReplayPlayerStart builds the private game state and must come
 * first; ReplayPlayerFrame then advances it one frame at a time, following the key runs and the
 * wheel events with two cursors. After each frame it looks for the run's end in the slot's
 * history, and ReplayMatches compares what it found with the recording.
 */
#include "replay/replay_player.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "game/frames.h"
#include "kit/trace.h"

namespace {

// The history place the run's end goes to (as AppendHistory puts it).
int EndPlace(const RecordFile& r, int slot) {
    // A count of 7 gives place 7, one of 250 the last place.
    const int32_t count = r.playCount[slot];
    return count > HistoryCapacity - 1 ? HistoryCapacity - 1 : count;
}

void HoldKeysOf(ReplayPlayer& p) {
    const Replay& r = *p.replay;
    // Past the last key run no key is held.
    const uint16_t held = p.run < r.keys.size() ? r.keys[p.run].held : 0;
    for (bool& h : p.keys.held) h = false;
    for (int i = 0; i < kReplayKeyCount; ++i) p.keys.held[kReplayKeys[i]] = (held >> i) & 1;
    p.keys.wheel = 0;
    // Events must be in frame order, as the cursor never goes back. They count frames from 1 while
    // p.frame counts from 0, so events of frame 1 belong to p.frame 0; several for one frame add
    // up.
    for (; p.wheel < r.wheel.size() && r.wheel[p.wheel].frame <= p.frame + 1; ++p.wheel)
        if (r.wheel[p.wheel].frame == p.frame + 1) p.keys.wheel += r.wheel[p.wheel].notches;
}

}  // namespace

void ReplayPlayerStart(ReplayPlayer& p, const Replay& replay, const Game& host) {
    const ReplayStart& s = replay.start;
    Game& g = p.game;
    g.shell = host.shell;
    g.assets = host.assets;
    g.title = host.title;
    g.select = host.select;
    g.graph = host.graph;
    g.select.mdIndex = s.mdIndex;
    g.flight = s.flight;
    std::memcpy(g.balls, s.balls, sizeof g.balls);
    std::memcpy(g.trails, s.trails, sizeof g.trails);

    // Records of the slot only, as the run saw them; the history is marked
    // so that the run's end shows where it lands.
    std::memset(&g.records, 0, sizeof g.records);
    g.records.bestDistance[replay.slot] = s.slotBest;
    g.records.playCount[replay.slot] = s.slotPlays;
    // NaN, because 0 is a real result: the distance of a retired run.
    for (double& d : g.records.distanceHistory[replay.slot]) d = std::numeric_limits<double>::quiet_NaN();

    g.shell.Scene = SceneFlight;
    g.shell.screenshotFlash = s.screenshotFlash;
    g.shell.screenshotKeyHeld = 0;
    g.shell.recordFileName = nullptr;  // saves stay in memory

    p.replay = &replay;
    p.randomState = s.randomState;
    p.frame = 0;
    p.run = 0;
    p.runPlayed = 0;
    p.wheel = 0;
    p.ended = false;
    p.endFrame = 0;
    p.reached = 0;
}

bool ReplayPlayerFrame(ReplayPlayer& p, bool unseen, bool silent) {
    const Replay& r = *p.replay;
    if (p.frame >= r.frames) return false;
    Game& g = p.game;
    HoldKeysOf(p);

    const uint64_t hostRandom = KitRandomState();
    KitSetRandomState(p.randomState);
    KitSetKeySource(&p.keys);
    if (unseen) KitSetUnseen(true);
    if (silent) KitSetSilent(true);

    // As the frame loop runs a flight frame. The flight keeps its own
    // deadline; here the frames are paced by whoever shows them.
    g.shell.frameDeadline = 0;
    // Taken before the update, so a scene change made there still leaves this a flight frame.
    const int32_t sceneBefore = g.shell.Scene;
    TopOfFrameUpdate(g);
    if (sceneBefore == SceneFlight) FlightFrame(g);
    ScreenshotFlashStep(g.shell);
    if (g.shell.Scene != sceneBefore) KitTrace(TRACE_SCENE, "%d", g.shell.Scene);

    if (silent) KitSetSilent(false);
    if (unseen) KitSetUnseen(false);
    KitSetKeySource(nullptr);
    p.randomState = KitRandomState();
    KitSetRandomState(hostRandom);

    ++p.frame;
    // A run of 3 frames moves on after its third.
    if (++p.runPlayed >= (p.run < r.keys.size() ? r.keys[p.run].frames : 0)) {
        ++p.run;
        p.runPlayed = 0;
    }
    const double entry = g.records.distanceHistory[r.slot][EndPlace(g.records, r.slot)];
    if (!p.ended && !std::isnan(entry)) {
        p.ended = true;
        // p.frame is already raised, so this is the count of frames played, the ending one
        // included.
        p.endFrame = p.frame;
        p.reached = entry;
    }
    return true;
}

bool ReplayMatches(const ReplayPlayer& p) {
    const Replay& r = *p.replay;
    if (!p.ended || p.endFrame != r.frames || p.reached != r.distance) return false;
    if (r.end == ReplayRetired) return p.reached == 0;
    return p.game.records.bestDistance[r.slot] == r.distance && r.distance > r.start.slotBest;
}
