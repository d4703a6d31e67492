/*
 * Shows a replay as a scene of its own, with its state in the one Watch that W() holds. A start
 * from the mode select or from WatchReplayNow fills the replay, then runs Begin, which sets the
 * players to point at it, and switches the scene. With controls, ReplayWatchFrame handles the keys
 * first, then moves the player on by the chosen speed or draws the last shown frame again. Without
 * them it plays frame by frame to the end.
 */
#include "replay/replay_watch.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "replay/replay_file.h"
#include "replay/replay_player.h"

namespace {

constexpr int kSpeeds[] = {1, 2, 4, 8};
constexpr int kSpeedCount = sizeof kSpeeds / sizeof kSpeeds[0];
constexpr int kNoticeFrames = 150;
constexpr double kOverlayTop = 482;
constexpr double kOverlayHeight = 36;

struct Watch {
    bool allowed = false;
    bool watching = false;
    bool controls = false;
    bool fromModeSelect = false;
    // The three players keep a pointer to this member, so it must stay in place while they are in
    // use.
    Replay replay;
    ReplayPlayer player;
    // The state before the frame last shown, played again (silently) to
    // show it while paused or at the end.
    ReplayPlayer shown;
    // Scratch copy of shown, so that drawing the frame again does not move shown on.
    ReplayPlayer again;
    int speed = 0;
    bool paused = false;
    bool tabHeld = true, spaceHeld = true, speedHeld = true, restartHeld = true;
    int noticeFrames = 0;
    bool noticeUnreadable = false;
};

Watch& W() {
    static Watch watch;
    return watch;
}

// Keys pressed now, once per press; held at the start counts as pressed before.
bool Pressed(int code, bool& held) {
    const bool down = IsKeyDown(code) != 0;
    const bool pressed = down && !held;
    held = down;
    return pressed;
}

void Begin(Watch& w, const Game& g, bool controls) {
    ReplayPlayerStart(w.player, w.replay, g);
    // A pause before the first shown frame needs a state to draw from.
    w.shown = w.player;
    w.watching = true;
    w.controls = controls;
    w.speed = 0;
    w.paused = false;
    // Keys already held when watching starts do nothing until released.
    w.spaceHeld = w.speedHeld = w.restartHeld = true;
}

void Leave(Game& g, Watch& w) {
    w.watching = false;
    // A replay from WatchReplayNow leaves the scene alone; its end shows only in WatchingReplay.
    if (!w.fromModeSelect) return;
    g.shell.Scene = SceneModeSelect;
    g.select.enterGuard = 1;  // a RETURN still held must not start a run
    PlaySound(g.assets.seReturn, PLAY_ONCE, 1);
}

void Controls(Game& g, Watch& w) {
    const bool left = IsKeyDown(KEY_LEFT) != 0, right = IsKeyDown(KEY_RIGHT) != 0;
    // Both arrows share one latch, so after a step both must be up before the next. Pressed in the
    // same frame they cancel out, except at the top speed, where only the step down counts.
    if ((left || right) && !w.speedHeld) {
        if (right && w.speed < kSpeedCount - 1) ++w.speed;
        if (left && w.speed > 0) --w.speed;
    }
    w.speedHeld = left || right;
    if (Pressed(KEY_SPACE, w.spaceHeld)) w.paused = !w.paused;
    if (Pressed(KEY_R, w.restartHeld)) {
        ReplayPlayerStart(w.player, w.replay, g);
        w.shown = w.player;
        w.paused = false;
    }
    if (IsKeyDown(KEY_BACK)) Leave(g, w);
}

void DrawOverlay(const Game& g, const Watch& w) {
    const ShellState& s = g.shell;
    const DateTime& d = w.replay.start.date;
    const unsigned white = MakeColor(255, 255, 255);
    SetBlendMode(BLEND_ALPHA, 150);
    DrawRect(0, Trunc(kOverlayTop), kScreenWidth, Trunc(kOverlayTop + kOverlayHeight), MakeColor(0, 0, 0), 1);
    SetBlendMode(BLEND_ALPHA, 255);
    // END takes precedence over the pause mark and the speed.
    const bool atEnd = w.player.frame >= w.replay.frames;
    PrintTextWithFont(10, Trunc(kOverlayTop + 2), MakeColor(255, 255, 0), s.Font[8],
                      "リプレイ ― %.2fm ― %04d/%02d/%02d %02d:%02d  %s", w.replay.distance, d.year, d.month, d.day,
                      d.hour, d.minute,
                      atEnd ? "END" : w.paused ? "II" : kSpeeds[w.speed] == 1 ? "x1" : kSpeeds[w.speed] == 2 ? "x2"
                                                                                 : kSpeeds[w.speed] == 4 ? "x4" : "x8");
    PrintTextWithFont(10, Trunc(kOverlayTop + 19), white, s.Font[9],
                      "Space・・・一時停止 ←→・・・速度 R・・・最初から BackSpace・・・戻る");
    SetBlendMode(BLEND_NONE, 0);
}

void PlayWithControls(Game& g, Watch& w) {
    Controls(g, w);
    // BackSpace may just have ended the watching; nothing more is drawn then.
    if (!w.watching) return;
    const bool atEnd = w.player.frame >= w.replay.frames;
    if (w.paused || atEnd) {
        w.again = w.shown;
        ReplayPlayerFrame(w.again, false, true);
    } else {
        // The frames between those shown are played unseen.
        for (int i = 1; i < kSpeeds[w.speed] && w.player.frame + 1 < w.replay.frames; ++i)
            ReplayPlayerFrame(w.player, true, true);
        // At x4 three frames go unseen before the shown one. The loop stops short of the last
        // frame so that this one is shown at every speed: with 8 of 10 frames played, one goes
        // unseen and the tenth is shown.
        w.shown = w.player;
        ReplayPlayerFrame(w.player, false, false);
    }
    DrawOverlay(g, w);
}

void StartWatchingSlot(Game& g, Watch& w) {
    const std::string path = ReplayPathForSlot(CurrentSlot(g), g.select.MDs);
    std::string error;
    if (!ReadReplayFile(path.c_str(), w.replay, error)) {
        w.noticeUnreadable = errno != ENOENT;
        if (w.noticeUnreadable) std::fprintf(stderr, "torvel: %s\n", error.c_str());
        w.noticeFrames = kNoticeFrames;
        PlaySound(g.assets.seSeler, PLAY_ONCE, 1);
        // The scene has not changed, so the mode select goes on and shows the notice.
        return;
    }
    w.fromModeSelect = true;
    Begin(w, g, true);
    g.shell.Scene = SceneReplay;
    PlaySound(g.assets.seGamestart, PLAY_ONCE, 1);
}

}  // namespace

void AllowReplayWatching(bool allowed) { W().allowed = allowed; }

void ReplayKeyStep(Game& g) {
    Watch& w = W();
    if (!w.allowed) return;
    const double W_ = g.shell.screenWidth, H = g.shell.screenHeight;
    SetBlendMode(BLEND_ALPHA, Trunc(255 * g.select.selectPresence));
    PrintTextWithFont(Trunc(W_ - 125), Trunc(H - 48), MakeColor(255, 255, 255), g.shell.Font[9], "Tab・・・リプレイ");
    if (w.noticeFrames > 0) {
        --w.noticeFrames;
        const unsigned pink = MakeColor(255, 150, 150);
        if (w.noticeUnreadable)
            PrintTextWithFont(Trunc(W_ - 200), Trunc(H - 66), pink, g.shell.Font[9], "リプレイを読めません");
        else
            PrintTextWithFont(Trunc(W_ - 200), Trunc(H - 66), pink, g.shell.Font[9], "まだリプレイがありません");
    }
    // Pressed comes first in the test so that the latch follows the key even while a start is
    // pending.
    if (Pressed(KEY_TAB, w.tabHeld) && !g.select.startRequested) StartWatchingSlot(g, w);
}

void ReplayWatchFrame(Game& g) {
    Watch& w = W();
    if (!w.watching) {
        Leave(g, w);
        return;
    }
    if (w.controls) {
        PlayWithControls(g, w);
        return;
    }
    ReplayPlayerFrame(w.player, false, false);
    // Ends with the last frame played, without holding it on screen as the controls do.
    if (w.player.frame >= w.replay.frames) w.watching = false;
}

void WatchReplayNow(Game& g, const Replay& replay, bool controls) {
    Watch& w = W();
    // The players point at this copy, not at the caller's replay.
    w.replay = replay;
    w.fromModeSelect = false;
    Begin(w, g, controls);
    g.shell.Scene = SceneReplay;
}

bool WatchingReplay() { return W().watching; }

const ReplayPlayer& WatchedReplay() { return W().player; }

bool IsReplayState(const Game& g) {
    const Watch& w = W();
    // Told by address: a copy of such a state held elsewhere does not count.
    return &g == &w.player.game || &g == &w.shown.game || &g == &w.again.game;
}
