// Course objects: the scrolling background, the 1000 m marker with its check
// sound, the pit and the dash of ActionRoll, and the key labels. Their
// positions are screen coordinates that move down by the course advance.
#include "flight/steps.h"

namespace {

constexpr double kMarkerWrapUnits = 11160.714285714286;  // 1000 m in course units
constexpr double kMarkerStepMetres = 1000;
// Course units above the top edge of the screen. At 1000 / 11160.71 = 0.0896 m per unit the pit
// returns 527 m ahead, and the dash at 458 m.
constexpr double kPitRespawnY = -5881.696428571429;
constexpr double kDashRespawnY = -5111.607142857143;
constexpr double kObjectMargin = 100;      // below the screen before re-placing; x margin
constexpr double kSilentStartUnits = -300;  // the 0 m marker and the first objects stay quiet
// Square of 30 pixels, compared with ScreenDistanceSquared so that no root is needed.
constexpr double kTouchRadiusSquared = 900;
constexpr double kPitDamageShare = 0.8;
// The share of the damage that is kept, not the share removed: 85 becomes 59.
constexpr double kPitRepair = 0.7;
constexpr double kDashBoost = 10;
constexpr int kMarkerGapLeft = 130;
constexpr int kMarkerGapRight = 50;
constexpr int kMarkerLabelInset = 120;

void DrawTripleSegment(int x1, int x2, int y) {
    DrawSegment(x1, y, x2, y, MakeColor(255, 0, 0), 3);
    DrawSegment(x1, y, x2, y, MakeColor(255, 0, 150), 2);
    DrawSegment(x1, y, x2, y, MakeColor(255, 0, 255), 1);
}

// craftY is a course coordinate while x and y are already on the screen, so courseY is taken off
// the craft only.
double ScreenDistanceSquared(const FlightState& f, double x, double y) {
    const double dx = f.craftX - x;
    const double dy = f.craftY - f.courseY - y;
    return dx * dx + dy * dy;
}

void DrawTether(const FlightState& f, double x, double y, unsigned wide, unsigned thin) {
    const int cx = Trunc(f.craftX), cy = Trunc(f.craftY - f.courseY);
    DrawSegment(cx, cy, Trunc(x), Trunc(y), wide, 3);
    DrawSegment(cx, cy, Trunc(x), Trunc(y), thin, 1);
}

// Moves an object down with the course; once it is 100 pixels below the
// screen it comes back far above at a random x.
void AdvanceObject(const Game& g, double speed, double& x, double& y, double respawnY) {
    const ShellState& s = g.shell;
    // Forward speed is negative, so subtracting it moves the object down the screen.
    y -= speed;
    if (y * metresPerUnit > (s.screenHeight + kObjectMargin) * metresPerUnit) {
        y = respawnY;
        // Keeps the object 100 pixels from either side: on a screen 700 wide, x lies between 100
        // and 600.
        x = RandomUpTo(Trunc(s.screenWidth - 2 * kObjectMargin)) + kObjectMargin;
    }
}

void PitStep(Game& g) {
    FlightState& f = g.flight;
    // Strictly above 80 % of the limit: with a limit of 100 the pit shows and works from 81 on.
    // Below that pitTouched keeps its value.
    if (!(double(f.damage) > f.damageLimit * kPitDamageShare)) return;
    DrawImageRotated(Trunc(f.pitX), Trunc(f.pitY), 1, 0, g.assets.imgPit, 1, 0);
    if (ScreenDistanceSquared(f, f.pitX, f.pitY) <= kTouchRadiusSquared) {
        // The latch gives one repair per contact; without it each frame within reach would stop
        // the craft and cut the damage again.
        if (f.pitTouched == 0) {
            f.craftSpeed *= 0;
            f.damage = Trunc(f.damage * kPitRepair);
            f.pitTouched = 1;
            PlaySound(g.assets.seDamdown, PLAY_ONCE, 1);
        }
    } else {
        f.pitTouched = 0;
    }
    DrawTether(f, f.pitX, f.pitY, MakeColor(0, 127, 127), MakeColor(0, 255, 255));
}

void DashStep(Game& g) {
    FlightState& f = g.flight;
    DrawImageRotated(Trunc(f.dashX), Trunc(f.dashY), 1, 0, g.assets.imgDash, 1, 0);
    // No latch: every frame of contact pushes again.
    if (ScreenDistanceSquared(f, f.dashX, f.dashY) <= kTouchRadiusSquared) f.craftSpeed -= kDashBoost;
    DrawTether(f, f.dashX, f.dashY, MakeColor(127, 50, 0), MakeColor(255, 100, 0));
}

}  // namespace

// Runs after LaserBallStep, so the speed used here already includes this frame's hits.
void CourseUpdateStep(Game& g) {
    FlightState& f = g.flight;
    const double s = f.craftSpeed;

    f.backgroundScrollY -= s * 2;
    if (f.backgroundScrollY > g.shell.screenHeight) f.backgroundScrollY = 0;

    f.markerY -= s;
    if (f.markerY >= kMarkerWrapUnits) {
        f.markerMetres += kMarkerStepMetres;
        f.markerY = 0;
    }

    AdvanceObject(g, s, f.pitX, f.pitY, kPitRespawnY);
    AdvanceObject(g, s, f.dashX, f.dashY, kDashRespawnY);

    if (f.markerY > f.craftY - f.courseY) {
        // The latch is set even when the sound is held back, so a marker passed in the quiet start
        // does not sound late. It clears once the marker wraps to 0, above the craft.
        if (f.markerPassed == 0) {
            if (f.courseY < kSilentStartUnits) PlaySound(g.assets.seCheck, PLAY_ONCE, 1);
            f.markerPassed = 1;
        }
    } else {
        f.markerPassed = 0;
    }
}

void CourseDrawStep(Game& g) {
    const FlightState& f = g.flight;
    const ShellState& s = g.shell;
    SetBlendMode(BLEND_ADD, Trunc(50 * f.sceneFade));
    DrawImage(0, Trunc(f.backgroundScrollY), g.assets.imgRloop, 1);
    // The second copy fills the top of the screen that the first uncovers as it scrolls down.
    DrawImage(0, Trunc(f.backgroundScrollY - s.screenHeight - 1), g.assets.imgRloop, 1);

    SetBlendMode(BLEND_ADD, Trunc(255 * f.sceneFade));
    const int y = Trunc(f.markerY);
    DrawTripleSegment(0, Trunc(s.screenWidth - kMarkerGapLeft), y);
    DrawTripleSegment(Trunc(s.screenWidth - kMarkerGapRight), Trunc(s.screenWidth), y);
    PrintTextWithFont(Trunc(s.screenWidth - kMarkerLabelInset), Trunc(f.markerY - 7.5), MakeColor(255, 0, 0),
                      s.Font[1], "%.0fm", f.markerMetres);
}

void PitDashStep(Game& g) {
    const FlightState& f = g.flight;
    // Only drawing and contact are gated; CourseUpdateStep moves both objects in every mode. Both
    // are drawn in the additive blend CourseDrawStep left.
    if (f.actionRoll != 1 || !(f.courseY < kSilentStartUnits)) return;
    PitStep(g);
    DashStep(g);
}

void KeyLabelStep(Game& g) {
    // Set even when no key is held, because TrailStep relies on this blend.
    SetBlendMode(BLEND_ADD, Trunc(255 * g.flight.sceneFade));
    const unsigned white = MakeColor(255, 255, 255);
    if (IsKeyDown(KEY_B)) PrintText(0, 0, white, "Comm:Blue");
    if (IsKeyDown(KEY_G)) PrintText(0, 20, white, "Comm:Green");
    if (IsKeyDown(KEY_W)) PrintText(0, 60, white, "Comm:Red&Blue");
    if (IsKeyDown(KEY_E)) PrintText(0, 80, white, "Comm:Blue&Green");
}
