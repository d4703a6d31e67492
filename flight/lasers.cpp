// The emitter, its homing laser balls and the fading laser trails they
// leave. Balls and segments live in fixed pools; the lowest free slot is
// always the one taken.
#include <cmath>
#include <cstdint>

#include "flight/steps.h"
#include "kit/math/same_math.h"

namespace {

constexpr double kHitRadiusSquared = 1600;  // 40 pixels
constexpr int32_t kHomingAge = 200;
constexpr double kTurnStep = 0.26179938779166667;      // 15 degrees, from pi as 3.1415926535
constexpr double kLaunchHeading = -1.57079632675;      // straight up the screen
constexpr double kAimOffset = 16;                      // the aim point is right of and below the craft
constexpr int32_t kLaunchVelocity = 10;                // tenths: one pixel right and down per frame
constexpr int32_t kCooldownAfterShot = 30;
constexpr double kShotLoudest = 200;
constexpr double kShotFalloff = 5;  // pixels per step of volume: silent from 1000 on

// A ball leaves play beyond these (x fixed, y around the visible course).
constexpr int32_t kLeftBound = -100;
constexpr int32_t kRightBound = 740;
constexpr double kAboveScreen = 100;
constexpr double kBelowScreenTop = 580;

constexpr int32_t kTrailLife = 64;
constexpr double kFigureRadius = 400;

bool FiringAllowed(const FlightState& f) { return AfterGo(f) && Flying(f); }

// Velocity accumulation; a pathological ball stops at the int range
// instead of overflowing.
int32_t AddSaturated(int32_t a, int32_t b) {
    const int64_t sum = int64_t(a) + b;
    if (sum > INT32_MAX) return INT32_MAX;
    if (sum < INT32_MIN) return INT32_MIN;
    return int32_t(sum);
}

// Lowest inactive segment at or after from, or kTrailSegmentCount.
int FreeSegment(const Game& g, int from) {
    while (from < kTrailSegmentCount && g.trails[from].active != 0) ++from;
    return from;
}

int FreeBall(const Game& g) {
    for (int i = 0; i < kLaserBallCount; ++i)
        if (g.balls[i].active == 0) return i;
    return -1;
}

void HitCraft(Game& g, LaserBall& b) {
    FlightState& f = g.flight;
    b.active = 0;
    f.damage += 1;
    PlaySound(g.assets.seHit, PLAY_ONCE, 1);
    f.hitFlash = 255;
    f.craftSpeed *= 0.9;
    f.hitJitter = 100;
}

// Turns 15 degrees towards the side of the aim point; exactly ahead or
// behind counts as the negative side.
void Home(const FlightState& f, LaserBall& b) {
    const double dx = f.craftX - b.x + kAimOffset;
    const double dy = f.craftY - b.y + kAimOffset;
    const double c = same::Cos(b.heading);
    const double s = same::Sin(b.heading);
    if (dx * s - dy * c < 0)
        b.heading += kTurnStep;
    else
        b.heading -= kTurnStep;
}

bool HitsCraft(const FlightState& f, const LaserBall& b) {
    const double dx = b.x - f.craftX;
    const double dy = b.y - f.craftY;
    return dx * dx + dy * dy <= kHitRadiusSquared;
}

// The velocity keeps what it had and gains the thrust along the heading.
void Thrust(const FlightState& f, LaserBall& b) {
    const double k = f.ballThrustByLevel[Trunc(f.level)];
    b.vx = AddSaturated(b.vx, Trunc(same::Cos(b.heading) * k));
    b.vy = AddSaturated(b.vy, Trunc(same::Sin(b.heading) * k));
}

// Whole pixels: the fraction of each move is dropped, toward zero.
void Move(LaserBall& b) {
    b.x = Trunc((b.x * 10.0 + b.vx) / 10);
    b.y = Trunc((b.y * 10.0 + b.vy) / 10);
}

bool OutOfBounds(const FlightState& f, const LaserBall& b) {
    return b.x < kLeftBound || b.x > kRightBound || b.y < f.courseY - kAboveScreen ||
           b.y > f.courseY + kBelowScreenTop;
}

void Shoot(Game& g) {
    FlightState& f = g.flight;
    const int slot = FreeBall(g);
    if (slot >= 0) {
        LaserBall& b = g.balls[slot];
        b.x = Trunc(f.emitterX);
        b.y = Trunc(f.emitterY);
        b.vx = kLaunchVelocity;
        b.vy = kLaunchVelocity;
        b.heading = kLaunchHeading;
        b.age = 0;
        b.active = 1;
    }
    // Heard, and the cool-down restarts, even when no slot was free.
    const double d = std::sqrt((f.craftX - f.emitterX) * (f.craftX - f.emitterX) +
                               (f.craftY - f.emitterY) * (f.craftY - f.emitterY));
    SetSoundVolume(Trunc(kShotLoudest - d / kShotFalloff), g.assets.seShoot);
    PlaySound(g.assets.seShoot, PLAY_ONCE, 1);
    f.fireCooldown = kCooldownAfterShot;
}

}  // namespace

void LaserBallStep(Game& g) {
    FlightState& f = g.flight;
    // Segments are only taken here (the trail step frees them), so the
    // lowest free one never moves back during this pass.
    int freeFrom = 0;
    for (LaserBall& b : g.balls) {
        if (b.active != 1) continue;
        if (HitsCraft(f, b)) {
            HitCraft(g, b);
            continue;
        }
        if (b.age < kHomingAge) Home(f, b);
        b.age += 1;
        Thrust(f, b);

        const int32_t oldX = b.x;
        const int32_t oldY = b.y;
        Move(b);
        freeFrom = FreeSegment(g, freeFrom);
        if (freeFrom < kTrailSegmentCount) g.trails[freeFrom] = TrailSegment{oldX, oldY, b.x, b.y, 0, 1};

        if (OutOfBounds(f, b)) b.active = 0;
        // Drawn once more in the frame it leaves.
        SetBlendMode(BLEND_ADD, Trunc(255 * f.sceneFade));
        DrawImageRotated(b.x, Trunc(b.y - f.courseY), 1, 0, g.assets.imgLaserball, 1, 0);
    }
}

void EmitterStep(Game& g) {
    FlightState& f = g.flight;
    const double t = f.frameCount;
    const double deg = kPi / 180;

    // The figure's centre rides down with the course and jumps back to the
    // top edge once it is 950 below it.
    if (f.emitterBaseY - f.courseY - 400 > g.shell.screenHeight) f.emitterBaseY = f.courseY;

    f.emitterPrevX = f.emitterX;
    f.emitterPrevY = f.emitterY;
    const double radius = same::Cos(8 * t * deg) * kFigureRadius;
    f.emitterX = same::Cos(5 * t * deg) * radius + g.shell.screenWidth / 2;
    f.emitterY = same::Sin(5 * t * deg) * radius + f.emitterBaseY;
    f.emitterHeading = same::Atan2(f.emitterY - f.emitterPrevY, f.emitterX - f.emitterPrevX);

    if (FiringAllowed(f)) f.fireCooldown -= RandomUpTo(Trunc(f.fireRateByLevel[Trunc(f.level)] * 2));
    if (f.fireCooldown < 1) Shoot(g);
}

void TrailStep(Game& g) {
    const FlightState& f = g.flight;
    // Drawn in the additive blend the key label step left in force.
    for (TrailSegment& s : g.trails) {
        if (s.active != 1) continue;
        const int a = s.age;
        const double fade = 4 * a / 255.0;
        const int y1 = Trunc(s.y1 - f.courseY);
        const int y2 = Trunc(s.y2 - f.courseY);
        // MakeColor keeps the low 8 bits, so the thin line's blue wraps
        // from 2 to 254 between ages 7 and 8.
        DrawSegment(s.x1, y1, s.x2, y2, MakeColor(0, Trunc(150 - fade * 150), Trunc(20 - fade * 20)), 3);
        DrawSegment(s.x1, y1, s.x2, y2, MakeColor(0, 255 - 4 * a, 30 - 4 * a), 1);
        s.age += 1;
        if (s.age == kTrailLife) s.active = 0;
    }
}

void EmitterDrawStep(Game& g) {
    const FlightState& f = g.flight;
    if (!FiringAllowed(f)) return;
    SetBlendMode(BLEND_ALPHA, Trunc(255 * f.sceneFade));
    DrawImageRotated(Trunc(f.emitterX), Trunc(f.emitterY - f.courseY), 1, f.emitterHeading + kHalfPi,
                     g.assets.imgCrasher4, 1, 0);
}
