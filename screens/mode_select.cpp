// The mode select screen: the twelve play modes of the current MD with
// their best records, the MD slide, and the ways out to a run (RETURN) and
// to the distance graph (SPACE).
#include <cmath>

#include "screens/screen_parts.h"
#include "game/frames.h"
#include "game/play_mode.h"
#include "replay/replay_watch.h"

namespace {

constexpr int kLastModeLine = kModeLineCount - 1;
constexpr double kLineSpacing = 90;
constexpr double kLineFadeDistance = 250;  // a line this far from the focus is invisible
constexpr double kStartFadeFactor = 0.93;
constexpr double kMdSlideAccel = 2.8;
constexpr double kMdSettleFactor = 0.85;
constexpr int kLastGraphIndex = HistoryCapacity - 1;

// An MD key starts a slide out, which ends in the settle state of the same direction. That state
// lasts until an MD key starts the next slide; its offset merely shrinks towards 0.
enum MdSlide { SlideIdle = 0, SlideOutUp = 1, SlideOutDown = 2, SettleUp = 3, SettleDown = 4 };

// The play mode of line k of the list: RollPlay, ActionRoll, then the DIF
// levels 1..10.
PlayMode ModeOfLine(int k) { return k == 0 ? ModeRollPlay : k == 1 ? ModeActionRoll : ModeDifLevel; }

// The record slot shown on line k of the list.
int SlotOfLine(const Game& g, int k) {
    const int md = g.select.mdIndex;
    if (k == 0) return RecordSlotFor(md, 0, 0, 0);
    if (k == 1) return RecordSlotFor(md, 1, 0, 0);
    return RecordSlotFor(md, 0, 1, k - 1);
}

void OpenGraph(Game& g) {
    GraphState& gr = g.graph;
    const int32_t plays = g.records.playCount[CurrentSlot(g)];
    gr.graphFade = 0;
    gr.graphScrollTarget = 0;
    // Starts the scroll far from its target so that the chart glides in from the right.
    gr.graphScrollX = 1000;
    gr.infoBoxOpen = 0;
    gr.leftHeldFrames = gr.leftRepeatTicks = 0;
    gr.rightHeldFrames = gr.rightRepeatTicks = 0;
    gr.graphKeyLatch = 0;
    // A damaged count must not select outside the window (the graph lifts 0 to 1).
    gr.graphSelection = plays >= HistoryCapacity ? kLastGraphIndex : (plays < 0 ? 0 : plays);
    g.shell.Scene = SceneDistanceGraph;
    PlaySound(g.assets.seGraph, PLAY_ONCE, 1);
}

void DrawRecordLine(const Game& g, int k, int x, double y) {
    const RecordFile& r = g.records;
    const int s = SlotOfLine(g, k);
    const int font = g.shell.Font[8];
    // Year 0 marks a slot whose best has no date yet.
    if (r.bestDate[s].year == 0) {
        PrintTextWithFont(x, Trunc(y), MakeColor(200, 50, 50), font, "NOT YET PLAYED");
        return;
    }
    const DateTime& d = r.bestDate[s];
    PrintTextWithFont(x, Trunc(y), MakeColor(255, 255, 255), font,
                      "最高記録：%04d/%02d/%02d %02d:%02d:%02d %d回目 　%d回プレイ", d.year, d.month, d.day, d.hour,
                      d.minute, d.second, r.bestPlayNumber[s], r.playCount[s]);
}

unsigned ModeLineColour(const Game& g, int k) {
    if (k != g.select.modeCursor) return MakeColor(kBarGrey, kBarGrey, kBarGrey);
    return ModeColour(ModeOfLine(k));
}

void DrawModeLine(const Game& g, int k, int x, double y) {
    const int md = g.select.MDs[g.select.mdIndex];
    const double best = g.records.bestDistance[SlotOfLine(g, k)];
    const unsigned colour = ModeLineColour(g, k);
    const int font = g.shell.Font[6];
    if (k == 0)
        PrintTextWithFont(x, Trunc(y), colour, font, "RollPlay MD:%d : 最高:%.2fm", md, best);
    else if (k == 1)
        PrintTextWithFont(x, Trunc(y), colour, font, "ActionRoll MD:%d : 最高:%.2fm", md, best);
    else
        PrintTextWithFont(x, Trunc(y), colour, font, "DIF Lv.%d MD:%d : 最高:%.2fm", k - 1, md, best);
}

void DrawList(const Game& g, double W, double H) {
    const ModeSelectState& m = g.select;
    for (int k = 0; k < kModeLineCount; ++k) {
        const double d = std::fabs(H / 2 - 50 - kLineSpacing * k - m.listScrollY);
        SetBlendMode(BLEND_ADD, Trunc(m.selectPresence * 255 * (1 - d / kLineFadeDistance)));
        // Even and odd lines slide in opposite directions.
        const double sign = k % 2 == 0 ? 1 : -1;
        // Apart from the slide, presence 0 puts the list beyond the right edge at W + 30, presence
        // 1 at 30.
        const int x = Trunc(sign * m.mdSlideOffset + 30 + W - m.selectPresence * W);
        DrawRecordLine(g, k, x, kLineSpacing * k + m.listScrollY);
        DrawModeLine(g, k, x, kLineSpacing * k + m.listScrollY + 20);
    }
}

void UpDownKeys(Game& g) {
    ModeSelectState& m = g.select;
    // One latch serves both keys, so a press makes one step and the next needs both keys up. The
    // cursor may leave the list here, from 0 to -1 with the refusal sound; ModeSelectFrame brings
    // it back before the flags are set from it.
    if (IsKeyDown(KEY_UP)) {
        if (m.upDownLatch == 0) {
            PlaySound(m.modeCursor > 0 ? g.assets.seSeldown : g.assets.seSeler, PLAY_ONCE, 1);
            m.modeCursor -= 1;
            m.upDownLatch = 1;
        }
    } else if (IsKeyDown(KEY_DOWN)) {
        if (m.upDownLatch == 0) {
            PlaySound(m.modeCursor < kLastModeLine ? g.assets.seSelup : g.assets.seSeler, PLAY_ONCE, 1);
            m.modeCursor += 1;
            m.upDownLatch = 1;
        }
    } else {
        m.upDownLatch = 0;
    }
}

// RIGHT raises the MD (towards index 0), LEFT lowers it; the index itself
// changes only when the slide out completes.
void MdKeys(Game& g) {
    // As mdIndex stands still during a slide out, pressing the same key again meanwhile does not
    // add a second step.
    ModeSelectState& m = g.select;
    if (IsKeyDown(KEY_RIGHT)) {
        if (m.mdKeyLatch == 0) {
            m.mdKeyLatch = 1;
            if (m.mdIndex < 1) {
                PlaySound(g.assets.seSeler, PLAY_ONCE, 1);
            } else {
                m.mdSlideState = SlideOutUp;
                PlaySound(g.assets.seSelmdup, PLAY_ONCE, 1);
            }
        }
    } else if (IsKeyDown(KEY_LEFT)) {
        if (m.mdKeyLatch == 0) {
            m.mdKeyLatch = 1;
            if (m.mdIndex > kMdCount - 2) {
                PlaySound(g.assets.seSeler, PLAY_ONCE, 1);
            } else {
                m.mdSlideState = SlideOutDown;
                PlaySound(g.assets.seSelmddown, PLAY_ONCE, 1);
            }
        }
    } else {
        m.mdKeyLatch = 0;
    }
}

// A settling state entered here is already served in the same frame.
void MdSlide(ModeSelectState& m, double W) {
    if (m.mdSlideState == SlideOutUp) {
        // The velocity grows each frame, so from rest the offset goes -2.8, -8.4, -16.8 and so on
        // until it passes -W.
        m.mdSlideVelocity -= kMdSlideAccel;
        m.mdSlideOffset += m.mdSlideVelocity;
        if (m.mdSlideOffset < -W) {
            // The index changes together with the jump to the other side, so it is the new MD's
            // lines that settle.
            m.mdSlideOffset = 2 * W;
            m.mdSlideState = SettleUp;
            m.mdSlideVelocity = 0;
            if (m.mdIndex > 0) m.mdIndex -= 1;
        }
    }
    // Takes off 15 percent a frame: 1000, 850, 722.5.
    if (m.mdSlideState == SettleUp) m.mdSlideOffset *= kMdSettleFactor;
    if (m.mdSlideState == SlideOutDown) {
        m.mdSlideVelocity += kMdSlideAccel;
        m.mdSlideOffset += m.mdSlideVelocity;
        if (m.mdSlideOffset > 2 * W) {
            m.mdSlideOffset = -W;
            m.mdSlideState = SettleDown;
            m.mdSlideVelocity = 0;
            if (m.mdIndex < kMdCount - 1) m.mdIndex += 1;
        }
    }
    if (m.mdSlideState == SettleDown) m.mdSlideOffset *= kMdSettleFactor;
}

void SetPlayModeFlags(Game& g) {
    const int c = g.select.modeCursor;
    FlightState& f = g.flight;
    if (c == 0) {
        f.levelFixed = 0;
        f.actionRoll = 0;
    } else if (c == 1) {
        f.levelFixed = 0;
        f.actionRoll = 1;
    } else {
        f.levelFixed = 1;
        f.actionRoll = 0;
        f.level = c - 1;
    }
}

void DrawTotals(Game& g) {
    ModeSelectState& m = g.select;
    GetLocalDateTime(&m.date);
    const DateTime& d = m.date;
    PrintTextWithFont(10, 60, MakeColor(255, 255, 255), g.shell.Font[8],
                      "合計最高距離/全合計距離 : %.2fm/%.2fm %04d/%02d/%02d %02d:%02d:%02d", m.bestSum,
                      g.records.totalDistance, d.year, d.month, d.day, d.hour, d.minute, d.second);
}

}  // namespace

void ModeSelectFrame(Game& g) {
    const double W = g.shell.screenWidth, H = g.shell.screenHeight;
    ModeSelectState& m = g.select;

    // SPACE opens the graph at any time, even while a start is pending.
    if (IsKeyDown(KEY_SPACE)) OpenGraph(g);

    if (!m.startRequested) {
        m.selectPresence = (m.selectPresence + kOneNinth) * 0.9;
        StopSound(g.assets.seFlight2);
    } else {
        // From presence 1 it takes 86 such steps to bring presence * 255 below 0.5, which is when
        // the run begins.
        m.selectPresence = m.selectPresence * kStartFadeFactor;
    }

    // Summed once and kept: whatever changes a best distance must clear bestSumValid, or the
    // header shows the old sum.
    if (!m.bestSumValid) {
        m.bestSum = 0;
        for (int s = 0; s < kRecordSlotCount; ++s) m.bestSum += g.records.bestDistance[s];
        m.bestSumValid = 1;
    }

    const double target = -kLineSpacing * m.modeCursor + H / 2 - 50;
    // Closes a tenth of the gap to the target per frame.
    m.listScrollY = (m.listScrollY + target / 9) * 0.9;

    DrawList(g, W, H);

    // With a start pending the cursor and MD keys are dead, so the fade cannot be steered to
    // another mode; a slide already under way still finishes below.
    if (!m.startRequested) {
        UpDownKeys(g);
        MdKeys(g);
    }
    if (m.modeCursor < 0) m.modeCursor = 0;
    if (m.modeCursor > kLastModeLine) m.modeCursor = kLastModeLine;

    MdSlide(m, W);

    // The guard set on leaving a replay falls only once RETURN is up.
    if (m.enterGuard == 1 && !IsKeyDown(KEY_RETURN)) m.enterGuard = 0;
    // Set on every frame, not just at a start, since the graph's header reads these flags too.
    SetPlayModeFlags(g);
    if (IsKeyDown(KEY_RETURN) && m.enterGuard == 0 && !m.startRequested) {
        PlaySound(g.assets.seGamestart, PLAY_ONCE, 1);
        m.startRequested = 1;
    }
    // The run start wins over a graph opened earlier in this frame.
    if (m.selectPresence * 255 < 0.5 && m.startRequested == 1) {
        g.shell.Scene = SceneFlight;
        g.flight.frameCount = 0;
        g.flight.playCounted = 0;
    }

    DrawHeaderBar(g, m.selectPresence, "MODE SELECT", W / 2 - 110);
    DrawTotals(g);  // in the header's blend
    DrawFooterBar(g, m.selectPresence,
                  "↑↓・・・モード変更 ←→・・・MD変更 Enterキー・・・プレイ Space・・・グラフ", W / 2 - 280);
    // Comes last so that Tab's scene wins over a graph opened earlier in this frame.
    ReplayKeyStep(g);  // the window's replay key
}
