// The distance graph: the history window of the current slot as a line
// chart scaled to its best, with a selected play, its info box, and the
// wheel-controlled spacing of the plays.
#include <cmath>
#include <cstdint>

#include "screens/screen_parts.h"
#include "game/frames.h"
#include "game/play_mode.h"

namespace {

constexpr int kLastIndex = HistoryCapacity - 1;  // 100: the newest play of a full window
// Spacing of neighbouring plays; kWidthBase is the spacing with the wheel sums at 0, so the limits
// stand for sums of -45 and 50.
constexpr double kMinWidth = 5, kMaxWidth = 100, kWidthBase = 50;
constexpr double kLabelAllWidth = 24;  // below it only every fifth play is labelled
constexpr int kLabelEvery = 5;
constexpr int kRepeatAfterFrames = 20;
constexpr int kRepeatTicks = 2;
constexpr double kInfoBoxWidth = 300, kInfoBoxHeight = 80;
const unsigned char kOrange[3] = {255, 100, 0};
// Two fifths of kOrange: 255 gives 102, 100 gives 40.
const unsigned char kDarkOrange[3] = {102, 40, 0};

// What one frame draws from: the current slot and its window.
struct Chart {
    int slot;
    int32_t plays;  // playCount, possibly damaged
    int limit;      // last shown window index, 0..100
    // Y() divides by this, so its result is of use only when this is not 0.
    double best;
    const double* hist;
    long long offset;  // historyOffset, widened so i + offset cannot overflow
    double W, H;
    double width, scrollX;

    double X(int i) const { return i * width + scrollX; }
    // The best lies 100 from the top, and 0 on the axis 100 above the bottom. With H 480 the best
    // is at 380 - 280 = 100 and half of it at 380 - 140 = 240.
    double Y(double v) const { return (H - 100) - v / best * (H - 200); }
};

// Made after WheelStep, so the new width counts in this frame. hist points into the records rather
// than copying them. The selection is left out because the keys move it after the chart is made;
// the drawing reads it from the graph state.
Chart MakeChart(const Game& g) {
    Chart c;
    c.slot = CurrentSlot(g);
    const RecordFile& r = g.records;
    c.plays = r.playCount[c.slot];
    // A negative count gives 0, 7 gives 7, 250 gives 100.
    c.limit = c.plays <= kLastIndex ? (c.plays < 0 ? 0 : c.plays) : kLastIndex;
    c.best = r.bestDistance[c.slot];
    c.hist = r.distanceHistory[c.slot];
    c.offset = r.historyOffset[c.slot];
    c.W = g.shell.screenWidth;
    c.H = g.shell.screenHeight;
    c.width = g.graph.graphWidth;
    c.scrollX = g.graph.graphScrollX;
    return c;
}

void Play(int sound) { PlaySound(sound, PLAY_ONCE, 1); }

void WheelStep(GraphState& gr) {
    for (int call = 0; call < 2; ++call) {
        gr.wheelTotal += TakeWheelNotches(1);
        gr.wheelSmoothed = (gr.wheelSmoothed + gr.wheelTotal / 9) * 0.9;
    }
    gr.graphWidth = gr.wheelSmoothed + kWidthBase;
    // The sums are reset at a limit so that turning back acts at once.
    if (gr.graphWidth < kMinWidth) {
        gr.graphWidth = kMinWidth;
        gr.wheelTotal = gr.wheelSmoothed = kMinWidth - kWidthBase;
    }
    if (gr.graphWidth > kMaxWidth) {
        gr.graphWidth = kMaxWidth;
        gr.wheelTotal = gr.wheelSmoothed = kMaxWidth - kWidthBase;
    }
}

// The one step of a fresh press (the latch is down until both keys are
// up): a move with its sound, or the refusal at either end.
void PressStep(GraphState& gr, const Chart& c, const Assets& a, int step) {
    if (gr.graphKeyLatch != 0) return;
    const bool canMove = step > 0 ? gr.graphSelection < c.limit : gr.graphSelection > 1;
    if (canMove) {
        gr.graphSelection += step;
        // Reaching a play equal to the best adds this sound to the move's own.
        if (c.hist[gr.graphSelection] == c.best) Play(a.seGsch);
        Play(step > 0 ? a.seGscup : a.seGscdown);
    } else {
        Play(a.seSeler);
    }
    gr.graphKeyLatch = 1;
}

// From a fresh press, held frames 21 and 22 only count ticks; frame 23 makes the third tick and
// moves, and after it every third frame does. PressStep is called on each frame too, but its latch
// lets only the first one act.
void RightKey(Game& g, const Chart& c) {
    GraphState& gr = g.graph;
    const Assets& a = g.assets;
    gr.rightHeldFrames += 1;
    // Closed on each frame the key is down, so the box unfolds only after the release.
    gr.infoBoxOpen = 0;
    if (gr.rightHeldFrames > kRepeatAfterFrames) {
        gr.rightRepeatTicks += 1;
        if (gr.rightRepeatTicks > kRepeatTicks) {
            if (gr.graphSelection < c.limit) {
                gr.graphSelection += 1;
                Play(a.seGscup);
            }
            if (c.hist[gr.graphSelection] == c.best) Play(a.seGsch);
            gr.rightRepeatTicks = 0;
        }
    }
    PressStep(gr, c, a, +1);
}

void LeftKey(Game& g, const Chart& c) {
    GraphState& gr = g.graph;
    const Assets& a = g.assets;
    gr.rightHeldFrames = 0;
    gr.rightRepeatTicks = 0;
    gr.leftHeldFrames += 1;
    gr.infoBoxOpen = 0;
    // At play 1 the repeat stops silently; the refusal sound comes only from a fresh press.
    if (gr.leftHeldFrames > kRepeatAfterFrames && gr.graphSelection > 1) {
        gr.leftRepeatTicks += 1;
        if (gr.leftRepeatTicks > kRepeatTicks) {
            gr.graphSelection -= 1;
            if (c.hist[gr.graphSelection] == c.best) Play(a.seGsch);
            Play(a.seGscdown);
            gr.leftRepeatTicks = 0;
        }
    }
    PressStep(gr, c, a, -1);
}

// RIGHT wins when both are held; going straight from one key to the other
// keeps the latch, so the second key only moves by repeat steps.
void SelectionKeys(Game& g, const Chart& c) {
    GraphState& gr = g.graph;
    if (IsKeyDown(KEY_RIGHT)) {
        RightKey(g, c);
    } else if (IsKeyDown(KEY_LEFT)) {
        LeftKey(g, c);
    } else {
        gr.graphKeyLatch = 0;
        gr.rightHeldFrames = gr.leftHeldFrames = 0;
        gr.rightRepeatTicks = gr.leftRepeatTicks = 0;
    }
}

// Two widths over each other: under the additive blend the middle of the line comes out brighter
// than its edges.
void DrawDoubleSegment(double x1, double y1, double x2, double y2, const unsigned char* rgb) {
    const unsigned colour = MakeColor(rgb[0], rgb[1], rgb[2]);
    DrawSegment(Trunc(x1), Trunc(y1), Trunc(x2), Trunc(y2), colour, 3);
    DrawSegment(Trunc(x1), Trunc(y1), Trunc(x2), Trunc(y2), colour, 1);
}

// One play of the chart. With a best of 0 the vertical scale is undefined,
// so only the parts that do not need it are drawn.
void DrawPoint(const Game& g, const Chart& c, int i) {
    const bool scaled = c.best != 0;
    const double x = c.X(i);
    const double v = c.hist[i];
    // Each play draws the line back to the one before it, so play 1 has none.
    if (scaled && i >= 2) {
        // A distance of 0 is a retired run; a line touching one is drawn dark.
        const bool bothFlown = v != 0 && c.hist[i - 1] != 0;
        DrawDoubleSegment(x, c.Y(v), c.X(i - 1), c.Y(c.hist[i - 1]), bothFlown ? kOrange : kDarkOrange);
    }
    if (scaled && v != 0) DrawImageRotated(Trunc(x), Trunc(c.Y(v)), 1, 0, g.assets.imgGsc, 1, 0);

    const int labelFont = g.shell.Font[9];
    // Turns the window index into the play's number: with an offset of 150, index 1 is labelled
    // 151.
    const long long number = i + c.offset;
    if (c.width < kLabelAllWidth) {
        if (i % kLabelEvery == 0 || i == 1)
            PrintTextWithFont(Trunc(x - 7), Trunc(c.H - 50), MakeColor(255, 255, 255), labelFont, "%02lld", number);
    } else {
        PrintTextWithFont(Trunc(x - 7), Trunc(c.H - 50), MakeColor(255, 255, 255), labelFont, "%02lld", number);
        if (scaled && v != 0)
            PrintTextWithFont(Trunc(x), Trunc(c.Y(v)), MakeColor(kOrange[0], kOrange[1], kOrange[2]), labelFont,
                              "%.2fm", v);
    }
    DrawSegment(Trunc(x), 100, Trunc(x), Trunc(c.H - 80), MakeColor(kBarGrey, kBarGrey, kBarGrey), 1);
}

void DrawChart(const Game& g, const Chart& c) {
    if (c.plays <= 0) {
        PrintTextWithFont(Trunc(c.X(1) - 30), Trunc(c.H - 100), MakeColor(255, 255, 255), g.shell.Font[9],
                          "NONE GRAPH");
        return;
    }
    for (int i = 1; i <= c.limit; ++i) DrawPoint(g, c, i);
    DrawSegment(Trunc(c.X(0)), Trunc(c.H - 100), Trunc(c.X(c.limit + 1)), Trunc(c.H - 100),
                MakeColor(kBarGrey, kBarGrey, kBarGrey), 1);
}

// Needs a best other than 0, as the caller checks, because y divides by it. The box unfolds as
// infoBoxOpen grows from 0 towards 1, and its text fades in with the same value.
void DrawInfoBox(const Game& g, const Chart& c) {
    const GraphState& gr = g.graph;
    const int sel = gr.graphSelection;
    const double x = c.X(sel), y = c.Y(c.hist[sel]), v = c.hist[sel];
    const DateTime& d = g.records.playDate[c.slot][sel];
    const bool upper = y <= c.H / 2;
    // The box hangs below a point in the upper half and stands above one in the lower half.
    const double height = upper ? kInfoBoxHeight * gr.infoBoxOpen : -kInfoBoxHeight * gr.infoBoxOpen;
    const double line1 = upper ? y + 10 : y - 70;
    const int tx = Trunc(x + 10);
    const int font = g.shell.Font[8];
    const unsigned white = MakeColor(255, 255, 255);

    SetBlendMode(BLEND_ALPHA, Trunc(140 * gr.graphFade * gr.infoBoxOpen));
    DrawRect(Trunc(x), Trunc(y), Trunc(x + kInfoBoxWidth), Trunc(y + height), MakeColor(kBarGrey, kBarGrey, kBarGrey),
             1);
    SetBlendMode(BLEND_ADD, Trunc(255 * gr.graphFade * gr.infoBoxOpen));
    PrintTextWithFont(tx, Trunc(line1), white, font, "%04d/%02d/%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour,
                      d.minute, d.second);
    PrintTextWithFont(tx, Trunc(line1 + 20), white, font, "%lld回目", sel + c.offset);
    const int y3 = Trunc(line1 + 40);
    // The halves need different tests. The best lies at y 100 and a distance of 0 at H - 100, so
    // on a screen higher than 200 the best can only be in the upper half and a retired run only in
    // the lower.
    if (upper) {
        if (v == c.best)
            PrintTextWithFont(tx, y3, MakeColor(0, 255, 255), font, "最高飛行距離:%.2fm", v);
        else
            PrintTextWithFont(tx, y3, white, font, "最終飛行距離:%.2fm", v);
    } else {
        if (v == 0)
            PrintTextWithFont(tx, y3, MakeColor(255, 100, 100), font, "リタイア");
        else
            PrintTextWithFont(tx, y3, white, font, "最終飛行距離:%.2fm", v);
    }
}

void DrawSelectionMarker(const Game& g, const Chart& c) {
    const int sel = g.graph.graphSelection;
    SetBlendMode(BLEND_ADD, Trunc(255 * g.graph.graphFade));
    const int x = Trunc(c.X(sel)), y = Trunc(c.Y(c.hist[sel]));
    DrawImageRotated(x, y, 1, 0, g.assets.imgLaserball, 1, 0);
    DrawImageRotated(x, y, 1, 0, g.assets.imgLaserball, 1, 0);
}

// Refreshes the clock kept in the graph state, hence the non-const Game. The mode is read from the
// flight flags that the mode select set, with levelFixed tested first.
void DrawModeInfo(Game& g, const Chart& c) {
    GraphState& gr = g.graph;
    GetLocalDateTime(&gr.date);
    const DateTime& d = gr.date;
    const FlightState& f = g.flight;
    const int md = g.select.MDs[g.select.mdIndex];
    const int font = g.shell.Font[8];
    const unsigned colour = ModeColour(PlayModeOf(f));
    if (f.levelFixed == 1)
        PrintTextWithFont(10, 60, colour, font,
                          "最高距離 : %.2fm DIFLv.%dMODE MD:%d %04d/%02d/%02d %02d:%02d:%02d 幅:%.0f", c.best,
                          Trunc(f.level), md, d.year, d.month, d.day, d.hour, d.minute, d.second, gr.graphWidth);
    else if (f.actionRoll == 1)
        PrintTextWithFont(10, 60, colour, font,
                          "最高距離 : %.2fm ACTIONROLLMODE MD:%d %04d/%02d/%02d %02d:%02d:%02d 幅:%.0f", c.best, md,
                          d.year, d.month, d.day, d.hour, d.minute, d.second, gr.graphWidth);
    else
        PrintTextWithFont(10, 60, colour, font,
                          "最高距離 : %.2fm ROLLPLAYMODE MD:%d %04d/%02d/%02d %02d:%02d:%02d 幅:%.0f", c.best, md,
                          d.year, d.month, d.day, d.hour, d.minute, d.second, gr.graphWidth);
}

void LeaveToModeSelect(Game& g) {
    g.shell.Scene = SceneModeSelect;
    // A start can still be pending when SPACE opened the graph; left set, it would launch a run at
    // once with the presence at 0.
    g.select.startRequested = 0;
    g.select.selectPresence = 0;
    Play(g.assets.seReturn);
}

}  // namespace

void DistanceGraphFrame(Game& g) {
    GraphState& gr = g.graph;
    const double W = g.shell.screenWidth;

    gr.graphFade = (gr.graphFade + kOneNinth) * 0.9;
    // The scroll that puts the selected play in the middle of the screen, as X(selection) then
    // equals W / 2. Selection and width are still those of the last frame.
    gr.graphScrollTarget = W / 2 - gr.graphSelection * gr.graphWidth;
    // Closes a fifth of the gap to the target: from 1000 towards 0 it gives 800, then 640.
    gr.graphScrollX = (gr.graphScrollX + 0.25 * gr.graphScrollTarget) * 0.8;
    WheelStep(gr);
    // Nears 1 by the same formula as the fade but with two steps a frame: from 0 it is at 0.19
    // after one frame, where the fade is at 0.1.
    for (int step = 0; step < 2; ++step) gr.infoBoxOpen = (gr.infoBoxOpen + kOneNinth) * 0.9;

    // The selection indexes the window: keep it inside whatever the state holds.
    if (gr.graphSelection < 0) gr.graphSelection = 0;
    if (gr.graphSelection > kLastIndex) gr.graphSelection = kLastIndex;
    const Chart chart = MakeChart(g);
    // The keys read the history at the selection, so the clamp above must come before them.
    SelectionKeys(g, chart);
    if (gr.graphSelection < 1) gr.graphSelection = 1;

    SetBlendMode(BLEND_ADD, Trunc(200 * gr.graphFade));
    DrawChart(g, chart);
    if (chart.best != 0) {
        DrawInfoBox(g, chart);
        DrawSelectionMarker(g, chart);
    }

    if (IsKeyDown(KEY_BACK)) LeaveToModeSelect(g);

    DrawHeaderBar(g, gr.graphFade, "DISTANCE GRAPH", W / 2 - 130);
    DrawModeInfo(g, chart);
    DrawFooterBar(g, gr.graphFade, "←→・・・回数変更 マウスホイール:グラフ幅変更 BackSpaceキー・・・戻る", W / 2 - 290);
}
