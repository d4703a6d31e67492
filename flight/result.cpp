// The result overlay of a crashed run at rest: the distance line at the
// craft, the dimmed picture, the final distance, the high-score blink and
// the RETURN prompt.
#include <cmath>

#include "flight/steps.h"
#include "kit/math/same_math.h"

namespace {

// Upper limit of the blend parameter for both the line and the dimming, so the flight picture
// stays partly visible.
constexpr double kLineStrength = 155;
constexpr double kTextStrength = 255;

// Needs additive blending set beforehand: the strokes overlap, so the middle row adds up three
// times.
void DrawOrangeLine(int x1, int x2, int y, unsigned orange) {
    // Three stacked strokes give the line a glowing core.
    for (int thickness = 3; thickness >= 1; --thickness) DrawSegment(x1, y, x2, y, orange, thickness);
}

}  // namespace

void ResultOverlayStep(Game& g) {
    FlightState& f = g.flight;
    const ShellState& s = g.shell;
    const unsigned orange = MakeColor(255, 180, 0);
    const double metres = MetresFlown(f);

    // Together these give 0.9 * fade + 0.1: from 0 it runs 0.1, 0.19, 0.271 and levels off at 1
    // without passing it.
    f.resultFade += kOneNinth;
    f.resultFade *= 0.9;

    SetBlendMode(BLEND_ADD, Trunc(f.resultFade * kLineStrength * f.sceneFade));
    const double craftScreenY = f.craftY - f.courseY;
    const int y = Trunc(craftScreenY);
    // The gap from width - 270 to width - 50 holds the distance text.
    DrawOrangeLine(0, Trunc(s.screenWidth - 270), y, orange);
    DrawOrangeLine(Trunc(s.screenWidth - 50), Trunc(s.screenWidth), y, orange);
    PrintTextWithFont(Trunc(s.screenWidth - 250), Trunc(craftScreenY - 7.5), orange, s.Font[1], "最終飛行距離：%.2fm",
                      metres);

    SetBlendMode(BLEND_ALPHA, Trunc(f.resultFade * kLineStrength * f.sceneFade));
    DrawRect(0, 0, Trunc(s.screenWidth), Trunc(s.screenHeight), MakeColor(0, 0, 0), 1);

    // Drawn after the black rectangle, so the text is not dimmed with the picture.
    const double textStrength = f.resultFade * kTextStrength * f.sceneFade;
    SetBlendMode(BLEND_ALPHA, Trunc(textStrength));
    PrintTextWithFont(Trunc(s.screenWidth / 2 - 87.5), Trunc(s.screenHeight / 2 - 10), MakeColor(255, 255, 255),
                      s.Font[0], "最終飛行距離：%.2fm", metres);

    if (f.newBest == 1) {
        // 15 degrees per count repeats every 24 counts; the cosine is negative for half of them.
        SetBlendMode(BLEND_ALPHA, Trunc(same::Cos(f.frameCount * kPi / 180 * 15) * textStrength));
        PrintTextWithFont(Trunc(s.screenWidth / 2 + 87.5), Trunc(s.screenHeight / 2 - 20), MakeColor(255, 255, 0),
                          s.Font[2], "HIGH SCORE !!");
    }

    // Swings between 0 and 250 without resultFade, so the prompt does not wait for the overlay to
    // fade in.
    SetBlendMode(BLEND_ALPHA, Trunc((same::Cos(f.frameCount * kPi / 180 * 5) * 125 + 125) * f.sceneFade));
    PrintTextWithFont(Trunc(s.screenWidth / 2 - 45), Trunc(s.screenHeight / 2 - 10 + 150), MakeColor(255, 255, 255),
                      s.Font[11], "Enter To Return");
    SetBlendMode(BLEND_NONE, 0);

    // The reset clears crashed, which ends the calls to this step; the records were saved before
    // the overlay was drawn.
    if (IsKeyDown(KEY_RETURN)) ResetRun(g, ReturnFromResult);
}
