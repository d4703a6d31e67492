// The craft: steering, nudging, the speed law, the course advance and the
// distance, the level that grows with it, the engine sound and the drawing.
#include <cmath>

#include "flight/steps.h"
#include "game/frames.h"
#include "kit/math/same_math.h"

namespace {

constexpr double kSteerPush = 20.0 / 9;  // per held frame; tends to 20 px/frame
constexpr double kNudgePush = 100.0 / 9;  // tends to 100 px off the resting line
constexpr double kWallPush = 23.0 / 9;
constexpr double kWallMargin = 120;
constexpr double kVelocityKeep = 0.9;
constexpr double kAcceleration = 0.2;

constexpr double kMetresPerLevel = 2000;
constexpr int kTopLevel = 10;

constexpr double kEngineRateSpan = 10000;
constexpr double kEngineRateAtRest = 3000;

constexpr int kCraftPivot = 30;
constexpr int kExhaustPivotX = 5;
constexpr int kExhaustPivotY = 10;
constexpr double kHitOverlayShare = 0.4;

// Offset of the craft drawing while a hit shakes it: hitJitter is both
// the angle (radians) and twenty times the amplitude.
void JitterOffset(double j, double& ox, double& oy) {
    ox = same::Cos(j) * (j / 20);
    oy = same::Sin(j) * (j / 20);
}

void DrawBody(const Game& g, double ox, double oy, double scaleX) {
    const FlightState& f = g.flight;
    DrawImagePivotScaled(Trunc(ox + f.craftX + f.shakeX), Trunc(oy + f.craftY + f.shakeY - f.courseY), kCraftPivot,
                         kCraftPivot, scaleX, 1, 0, g.assets.imgCrasher4, 1, 0);
}

void DrawExhaust(const Game& g, double ox, double oy) {
    const FlightState& f = g.flight;
    const double t = f.frameCount;  // radians: a flicker of about 6.3 frames
    const int x = Trunc(f.craftX + f.shakeX + ox);
    const int y = Trunc(oy + f.craftY + f.shakeY + 30 + 10 - f.courseY + same::Cos(t) * 3.5 - 4);
    DrawImagePivotScaled(x, y, kExhaustPivotX, kExhaustPivotY, same::Cos(2 * t) * 0.2 + 0.7, same::Cos(t) * 0.35 + 0.7,
                         0, g.assets.imgFire, 1, 0);
}

}  // namespace

void TopOfFrameUpdate(Game& g) {
    FlightState& f = g.flight;
    f.damageLimit = g.select.MDs[g.select.mdIndex];
    if (f.levelFixed == 1) return;  // a DIF run keeps the level it was chosen with

    const int before = Trunc(f.level);
    const double metres = std::fabs(f.flightDistance) * metresPerUnit;
    const int reached = Trunc(metres / kMetresPerLevel + 1);
    f.level = reached >= kTopLevel ? kTopLevel : reached;
    if (f.level > before) f.levelUpSignal = 1;
}

void EngineSoundStep(Game& g) {
    const FlightState& f = g.flight;
    const double r = f.craftSpeed / f.topSpeed;  // the previous frame's speed
    SetSoundFrequency(Trunc(f.engineBaseFrequency + (r * kEngineRateSpan - kEngineRateAtRest)), g.assets.seFlight2);
    SetSoundVolume(Trunc((r * 80 + 10) / 100 * 255), g.assets.seFlight2);
}

void CrashCheckStep(Game& g) {
    FlightState& f = g.flight;
    if (f.damage >= f.damageLimit) {
        f.damage = f.damageLimit;
        f.crashed = 1;
    }
}

void SteeringStep(Game& g) {
    FlightState& f = g.flight;
    if (IsKeyDown(KEY_RIGHT)) f.sideVelocity += kSteerPush;
    if (IsKeyDown(KEY_LEFT)) f.sideVelocity -= kSteerPush;
    f.sideVelocity *= kVelocityKeep;
    f.steerX += f.sideVelocity;
    f.craftX = f.steerX;
}

void NudgeStep(Game& g) {
    FlightState& f = g.flight;
    if (!Flying(f)) return;
    if (IsKeyDown(KEY_UP)) f.nudgeY -= kNudgePush;
    if (IsKeyDown(KEY_DOWN)) f.nudgeY += kNudgePush;
}

void NudgeDecayStep(Game& g) { g.flight.nudgeY *= kVelocityKeep; }

void SpeedStep(Game& g) {
    FlightState& f = g.flight;
    if (!AfterGo(f)) return;
    if (!Flying(f))
        f.craftSpeed *= kVelocityKeep;  // a crashed or retiring craft glides to rest
    else
        f.craftSpeed -= (1 - f.craftSpeed / f.topSpeed) * kAcceleration;
    f.courseY += f.craftSpeed;
}

void CraftPositionStep(Game& g) {
    FlightState& f = g.flight;
    f.craftY = f.nudgeY + f.craftBaseY + f.courseY;
    // lastCourseY survives a run reset, so the first frame of a run sees a
    // jump back to 0; the countdown gate keeps it out of the distance.
    const double delta = f.courseY - f.lastCourseY;
    f.lastCourseY = f.courseY;
    if (AfterGo(f)) f.flightDistance += delta;
}

void ShakeStep(Game& g) {
    FlightState& f = g.flight;
    const double r = f.craftSpeed / f.topSpeed;
    const int a = RandomUpTo(360);
    const int b = RandomUpTo(360);
    f.shakeX = same::Cos(a * kPi / 180) * r;
    f.shakeY = same::Cos(b * kPi / 180) * r;
}

void WallsStep(Game& g) {
    FlightState& f = g.flight;
    if (f.craftX > g.shell.screenWidth - kWallMargin) f.sideVelocity = f.sideVelocity * kVelocityKeep - kWallPush;
    if (f.craftX < kWallMargin) f.sideVelocity = f.sideVelocity * kVelocityKeep + kWallPush;
}

void CraftDrawStep(Game& g) {
    FlightState& f = g.flight;
    // The body narrows as the craft banks.
    const double scaleX = 1 - std::fabs(f.sideVelocity / 20) * 0.3;
    double ox, oy;
    JitterOffset(f.hitJitter, ox, oy);

    SetBlendMode(BLEND_NONE, Trunc(255 * f.sceneFade));
    DrawBody(g, ox, oy, scaleX);
    if (Flying(f) && AfterGo(f)) DrawExhaust(g, ox, oy);

    f.hitJitter *= 0.9;
    f.hitFlash *= 0.9;
    JitterOffset(f.hitJitter, ox, oy);
    SetBlendMode(BLEND_ADD, Trunc(f.hitFlash * f.sceneFade));
    DrawBody(g, ox, oy, scaleX);
    DrawBody(g, ox, oy, scaleX);

    SetBlendMode(BLEND_ADD, LimitFlash(Trunc(f.hitFlash * kHitOverlayShare * f.sceneFade)));
    DrawImage(0, 0, g.assets.imgHitpng, 1);
    SetBlendMode(BLEND_NONE, 0);
}
