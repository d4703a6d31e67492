// The head-up display of the flight and the frame pacing that ends the
// drawing part of a flight frame.
#include <cmath>

#include "flight/steps.h"
#include "game/play_mode.h"
#include "kit/math/same_math.h"

namespace {

constexpr int kGaugeCells = 30;
// The wait sleeps until this close to the deadline and spins on the clock
// for the rest, as sleeps overshoot by up to a millisecond or so.
constexpr int64_t kSpinMicros = 2000;
constexpr int kRingDots = 20;
constexpr double kRingStepDegrees = 18.94736842105263;  // 360 / 19: the 20th dot covers the first
constexpr double kRingRadius = 50;
constexpr double kGoSignRange = 200;  // below the screen bottom
constexpr int kLevelBannerSlideFrames = 120;
constexpr int kLevelBannerMinFrames = 125;

unsigned White() { return MakeColor(255, 255, 255); }

double BestOfSlot(const Game& g) { return g.records.bestDistance[CurrentSlot(g)]; }

// The mode line and the run-start banner share the mode's text and colour.
void PrintModeText(const Game& g, int x, int y, int font) {
    const FlightState& f = g.flight;
    const int plays = g.records.playCount[CurrentSlot(g)];
    const unsigned colour = ModeColour(PlayModeOf(f));
    if (f.levelFixed == 1)
        PrintTextWithFont(x, y, colour, font, "DIF Lv.%.0f MODE  MD:%d  %d回目", f.level, f.damageLimit, plays);
    else if (f.actionRoll == 1)
        PrintTextWithFont(x, y, colour, font, "ACTION ROLL MODE  MD:%d  %d回目", f.damageLimit, plays);
    else
        PrintTextWithFont(x, y, colour, font, "ROLL PLAY MODE  MD:%d  %d回目", f.damageLimit, plays);
}

// One dot of a countdown ring around (cx, cy).
void DrawRingDot(const Game& g, int i, double cx, double cy) {
    const double a = i * kPi / 180 * kRingStepDegrees;
    DrawImageRotated(Trunc(same::Cos(a - kHalfPi) * kRingRadius + cx), Trunc(same::Sin(a - kHalfPi) * kRingRadius + cy),
                     1.0, a, g.assets.img321, 1, 0);
}

void DrawCountdownDigit(const Game& g) {
    const FlightState& f = g.flight;
    const ShellState& s = g.shell;
    PrintTextWithFont(Trunc(s.screenWidth / 2 - 9), Trunc(s.screenHeight / 2 - 16), White(), s.Font[3], "%d",
                      f.countdownValue);
    const int n = f.countdownTicks / 3;
    for (int i = 0; i < n; ++i) {
        SetBlendMode(BLEND_ADD, Trunc(double(i) / n * 255 * (f.sceneFade * f.countdownFade)));
        DrawRingDot(g, i, s.screenWidth / 2, s.screenHeight / 2);
    }
}

// The GO sign stays where GO was given on the course and scrolls away.
void DrawGoSign(const Game& g) {
    const FlightState& f = g.flight;
    const ShellState& s = g.shell;
    if (!(-f.courseY < s.screenHeight + kGoSignRange)) return;
    PrintTextWithFont(Trunc(s.screenWidth / 2 - 17), Trunc(s.screenHeight / 2 - 16 - f.courseY), White(), s.Font[3],
                      "GO");
    for (int i = 0; i < kRingDots; ++i) DrawRingDot(g, i, s.screenWidth / 2, s.screenHeight / 2 - f.courseY);
}

}  // namespace

void StatusLineStep(Game& g) {
    const FlightState& f = g.flight;
    PrintTextWithFont(6, 3, White(), g.shell.Font[0], "ダメージ：%02d : スピード：%06.2fkm/h 飛行距離：%.2fm DIF：Lv.%.0f",
                      f.damage, std::fabs(SpeedKmh(f)), MetresFlown(f), f.level);
}

void ModeLineStep(Game& g) {
    const FlightState& f = g.flight;
    if (!Flying(f)) return;
    PrintModeText(g, 6, Trunc(g.shell.screenHeight - 20), g.shell.Font[11]);
}

void BestLineStep(Game& g) {
    PrintTextWithFont(Trunc(g.shell.screenWidth - 350), 30, White(), g.shell.Font[0], "最高最終距離：%.2fm",
                      BestOfSlot(g));
}

void RemainingLineStep(Game& g) {
    FlightState& f = g.flight;
    const ShellState& s = g.shell;
    const double best = BestOfSlot(g);
    const double metres = MetresFlown(f);
    if (best > metres) {
        PrintTextWithFont(Trunc(s.screenWidth - 350), 50, MakeColor(255, 150, 150), s.Font[0],
                          "最高最終距離まであと：%.2fm", best - metres);
        return;
    }
    if (f.recordJinglePlayed == 0) {
        PlaySound(g.assets.seHigh, PLAY_ONCE, 1);
        f.recordJinglePlayed = 1;
    }
    SetBlendMode(BLEND_ALPHA, Trunc(same::Sin(f.frameCount * kPi / 180 * 15) * 255 * f.sceneFade));
    PrintTextWithFont(Trunc(s.screenWidth - 300), 50, MakeColor(255, 255, 0), s.Font[0], "記録更新中!! +%.2fm",
                      std::fabs(best - metres));
}

void GaugesStep(Game& g) {
    const FlightState& f = g.flight;
    const unsigned unlit = MakeColor(30, 30, 30);
    SetBlendMode(BLEND_ADD, Trunc(255 * f.sceneFade));
    const int speedCells = Trunc(f.craftSpeed / f.topSpeed * kGaugeCells);
    const double damageCells = double(f.damage) / f.damageLimit * kGaugeCells;
    for (int i = 0; i < kGaugeCells; ++i) {
        const int x1 = 10 * i + 10, x2 = 10 * i + 15;
        const double share = double(i) / kGaugeCells;
        DrawRect(x1, 26, x2, 46, i < speedCells ? MakeColor(0, Trunc(share * 255), 255) : unlit, 1);
        DrawRect(x1, 55, x2, 65, damageCells > i ? MakeColor(255, Trunc((1 - share) * 255), 0) : unlit, 1);
    }
    SetBlendMode(BLEND_NONE, 0);
}

void CountdownDisplayStep(Game& g) {
    const FlightState& f = g.flight;
    SetBlendMode(BLEND_ALPHA, Trunc(255 * f.sceneFade * f.countdownFade));
    if (f.countdownValue != 0)
        DrawCountdownDigit(g);
    else
        DrawGoSign(g);
}

void LevelBannerStep(Game& g) {
    FlightState& f = g.flight;
    const ShellState& s = g.shell;
    if (f.levelFixed != 0 || f.levelUpSignal != 1) return;
    f.levelBannerFrames += 1;
    if (f.levelBannerFrames <= kLevelBannerSlideFrames) f.levelBannerPos += kOneNinth;
    f.levelBannerPos *= 0.9;
    if (f.levelBannerFrames >= kLevelBannerMinFrames && f.levelBannerPos <= 0.1) {
        // Ends here; this frame is still drawn.
        f.levelUpSignal = 0;
        f.levelBannerFrames = 0;
    }
    SetBlendMode(BLEND_ADD, Trunc(f.levelBannerPos * 150 * f.sceneFade));
    DrawRect(0, Trunc(s.screenHeight / 2 - 100), Trunc(s.screenWidth), Trunc(s.screenHeight / 2 + 100),
             MakeColor(100, 100, 100), 1);
    SetBlendMode(BLEND_ALPHA, Trunc(255 * f.sceneFade));
    // Slides in from x 850 to 150 and back out.
    const int x = Trunc(s.screenWidth * 1.5 - f.levelBannerPos * s.screenWidth - 200);
    PrintTextWithFont(x, Trunc(s.screenHeight / 2 - 28), White(), s.Font[4], "Lv.%.0f", f.level);
}

void RunStartBannerStep(Game& g) {
    const FlightState& f = g.flight;
    const ShellState& s = g.shell;
    // Not faded with the scene: the banner has its own level.
    SetBlendMode(BLEND_ADD, Trunc(f.bannerFade * 180));
    DrawRect(0, Trunc(s.screenHeight / 2 - 100), Trunc(s.screenWidth), Trunc(s.screenHeight / 2 + 100),
             MakeColor(100, 100, 100), 1);
    SetBlendMode(BLEND_ADD, Trunc(f.bannerFade * 255));
    const int x = Trunc(s.screenWidth - f.bannerFade * s.screenWidth + 100);
    const int y = Trunc(s.screenHeight / 2 - 32);
    PrintModeText(g, x, y, s.Font[12]);
    PrintTextWithFont(x, Trunc(s.screenHeight / 2 - 32 + 40), ModeColour(PlayModeOf(f)), s.Font[7],
                      "HIGH LAST DISTANCE : %.2fm", BestOfSlot(g));
}

// One of two pacers, on purpose: the window paces every screen to the
// display (kit/backends/window/frame_pacer.h); the flight also waits on
// this deadline of its own.
void FramePacingStep(Game& g) {
    // The deadline moves by one period whatever the clock says, so a late
    // frame is made up by the next ones instead of shifting the schedule.
    const int64_t deadline = g.shell.frameDeadline;
    int64_t now = NowMicroseconds(0);
    while (now < deadline) {
        const int64_t left = deadline - now;
        if (left > kSpinMicros) SleepMicroseconds(left - kSpinMicros);
        now = NowMicroseconds(0);
    }
    g.shell.frameDeadline = deadline + kFrameMicros;
}
