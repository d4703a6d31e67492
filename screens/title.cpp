// The title: scrolling background, title and Enter prompt sliding in, three
// crafts rising with flickering flames, all faded by one level. RETURN
// starts the engine and fades out into the mode select screen.
#include <cmath>

#include "game/frames.h"
#include "kit/math/same_math.h"

namespace {

constexpr double kBackgroundSpeed = 20;      // pixels per frame at full fade
constexpr double kFadeOutFactor = 0.98;
constexpr double kHandOverFade = 0.1;
constexpr double kCraftRise = 2.5;           // mean rise per frame
constexpr int kCraftPivot = 30;              // image point of the craft
constexpr int kFlamePivotX = 5, kFlamePivotY = 10;
constexpr double kWrapMargin = 100;

// Angle in radians of a frame count in degrees, times a rate, evaluated
// left to right as the animation has always done.
double Wave(double f, double rate) { return same::Cos(f * kPi / 180 * rate); }

void DrawBackground(Game& g, double H) {
    TitleState& t = g.title;
    const double s = g.flight.backgroundScrollY + kBackgroundSpeed * t.titleFade;
    g.flight.backgroundScrollY = s;
    SetBlendMode(BLEND_ADD, Trunc(50 * t.titleFade));
    DrawImage(0, Trunc(s), g.assets.imgRloop, 1);
    DrawImage(0, Trunc(s - H - 1), g.assets.imgRloop, 1);
    DrawImage(0, Trunc(s - H - H - 1), g.assets.imgRloop, 1);
    if (g.flight.backgroundScrollY > H) g.flight.backgroundScrollY = 0;
}

void DrawTitleAndPrompt(Game& g, double W, double H) {
    const TitleState& t = g.title;
    const double f = g.flight.frameCount;
    SetBlendMode(BLEND_ADD, Trunc(225 * t.titleFade + 25 * Wave(f, 5) * t.titleFade));
    DrawImageRotated(Trunc(1.5 * W - t.titleFade * W), Trunc(H / 2), 1, 0, g.assets.imgTitle, 1, 0);

    // The prompt blinks twice as fast once RETURN has been taken.
    const double k = t.titleEnterPressed == 0 ? 10 : 20;
    SetBlendMode(BLEND_ADD, Trunc((125 * Wave(f, k) + 125) * t.titleFade));
    DrawImageRotated(Trunc(-W / 2 + t.titleFade * W), Trunc(H / 2 + 200), 1, 0, g.assets.imgEnt, 1, 0);
}

struct TitleCraft {
    double* x;
    double* y;
    const double* velocity;
    double dx;         // drawing offset
    double amplitude;  // bobbing of the rise
    double rate;       // bobbing frequency in degrees per frame
};

void MoveAndDrawCraft(Game& g, const TitleCraft& c, double W, double H) {
    const double f = g.flight.frameCount;
    const double fade = g.title.titleFade;
    double& x = *c.x;
    double& y = *c.y;
    y = y - (c.amplitude * Wave(f, c.rate) * fade + kCraftRise);

    if (x < -kWrapMargin) x = W + kWrapMargin;
    if (x > W + kWrapMargin) x = -kWrapMargin;
    if (y > H + kWrapMargin) y = -kWrapMargin;
    if (y < -kWrapMargin) y = H + kWrapMargin;

    const double shakeX = g.flight.shakeX, shakeY = g.flight.shakeY;
    const int px = Trunc(x + c.dx + shakeX);
    DrawImagePivotScaled(px, Trunc(y + shakeY), kCraftPivot, kCraftPivot, 1 - 0.3 * std::fabs(*c.velocity / 20), 1,
                         0, g.assets.imgCrasher4, 1, 0);
    // The flame's cosines take the frame count as radians: an irregular flicker.
    DrawImagePivotScaled(px, Trunc(y + shakeY + 10 + 3.5 * same::Cos(f) - 4 + 30), kFlamePivotX, kFlamePivotY,
                         0.7 + 0.2 * same::Cos(2 * f), 0.7 + 0.35 * same::Cos(f), 0, g.assets.imgFire, 1, 0);
}

void DrawCrafts(Game& g, double W, double H) {
    TitleState& t = g.title;
    FlightState& fl = g.flight;
    SetBlendMode(BLEND_ADD, Trunc(255 * t.titleFade));
    fl.shakeX = same::Cos(RandomUpTo(360) * kPi / 180) * t.titleFade;
    fl.shakeY = same::Cos(RandomUpTo(360) * kPi / 180) * t.titleFade;

    const TitleCraft crafts[3] = {
        {&fl.craftX, &fl.craftY, &fl.sideVelocity, 200, 10, 1},
        {&t.Px222[0], &t.Py222[0], &t.addPx222[0], 320, 15, 1.2},
        {&t.Px222[1], &t.Py222[1], &t.addPx222[1], 200, 5, 0.8},
    };
    for (const TitleCraft& c : crafts) MoveAndDrawCraft(g, c, W, H);
}

}  // namespace

void TitleFrame(Game& g) {
    const double W = g.shell.screenWidth, H = g.shell.screenHeight;
    TitleState& t = g.title;

    g.flight.frameCount += 1;
    DrawBackground(g, H);  // moves by the fade of the previous frame

    if (t.titleEnterPressed == 0)
        t.titleFade = (t.titleFade + kOneNinth) * 0.9;
    else
        t.titleFade = t.titleFade * kFadeOutFactor;

    DrawTitleAndPrompt(g, W, H);

    if (IsKeyDown(KEY_RETURN) && t.titleEnterPressed == 0) {
        t.titleEnterPressed = 1;
        g.flight.actionRoll = 0;
        PlaySound(g.assets.seEngstart, PLAY_ONCE, 1);
    }
    // The rest of this frame is still drawn; the mode select runs next frame.
    if (t.titleEnterPressed == 1 && t.titleFade < kHandOverFade) {
        g.shell.Scene = SceneModeSelect;
        g.flight.frameCount = 0;
        g.select.selectPresence = 0;
    }

    DrawCrafts(g, W, H);
}
