#include "replay/race_your_best.h"

#include <string>

#include "kit/core/settings_in_force.h"
#include "replay/best_run_keeper.h"
#include "replay/replay_file.h"
#include "replay/replay_player.h"
#include "replay/replay_watch.h"

namespace {

constexpr int kGhostAlpha = 90;
constexpr int kCraftPivot = 30;

struct Ghost {
    uint32_t run = 0;  // the recorded run the ghost races
    bool racing = false;
    Replay best;
    ReplayPlayer player;
};

Ghost& G() {
    static Ghost ghost;
    return ghost;
}

}  // namespace

void RaceYourBestStep(Game& g) {
    if (!KitCurrentSettings().raceYourBest) return;
    Ghost& ghost = G();
    if (&g == &ghost.player.game || IsReplayState(g)) return;
    uint32_t run = 0, done = 0;
    if (!RecordedRun(run, done)) return;
    if (run != ghost.run) {
        // A new run: its slot's best starts beside it.
        ghost.run = run;
        std::string error;
        ghost.racing = ReadReplayFile(ReplayPathForSlot(CurrentSlot(g), g.select.MDs).c_str(), ghost.best, error);
        if (ghost.racing) ReplayPlayerStart(ghost.player, ghost.best, g);
    }
    if (!ghost.racing) return;
    // This is the run's frame done + 1; the best run is played as far.
    while (ghost.player.frame < done + 1 && ReplayPlayerFrame(ghost.player, true, true)) {
    }
    if (ghost.player.frame < done + 1) return;  // the best run has ended
    const FlightState& f = ghost.player.game.flight;
    SetBlendMode(BLEND_ALPHA, Trunc(kGhostAlpha * g.flight.sceneFade));
    DrawImagePivotScaled(Trunc(f.craftX), Trunc(f.craftY - g.flight.courseY), kCraftPivot, kCraftPivot, 1, 1, 0,
                         g.assets.imgCrasher4, 1, 0);
}
