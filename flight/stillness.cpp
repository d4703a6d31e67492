// Stillness detection: flying without steering, or holding one arrow key,
// trips a 30-second speed limit with its warning, alarm, count-down ring
// and, when it runs out, a release marker left on the course.
#include <cmath>

#include "flight/steps.h"
#include "kit/math/same_math.h"

namespace {

constexpr int32_t kLimitTripped = kStillLimitFrames + 1;
constexpr double kLimitSeconds = 30.0;
constexpr double kSecondPerFrame = 1.0 / 60;
constexpr int32_t kTicksPerSecond = 60;
constexpr double kOneSidePenalty = 0.95;
constexpr double kStillPenalty = 0.9;

constexpr double kAlarmThreshold = 124.5;  // cos above 0.996: three frames in 72
constexpr double kRingRadius = 50;
constexpr double kTimerRingStepDegrees = 12;
constexpr int kReleaseRingDots = 30;
constexpr double kReleaseOffscreen = 100;  // below the bottom edge the marker is no longer drawn

bool LimitActive(const FlightState& f) { return f.stillFrames > kStillLimitFrames; }

// Before the countdown, at each step's end and from GO on; never after a crash.
bool CountingAllowed(const FlightState& f) { return f.countdownTicks <= 0 && f.crashed == 0; }

// Warning blink: cos of frameCount at 5 degrees per frame, 72 frames a period.
double BlinkWave(const FlightState& f) { return same::Cos(f.frameCount * kPi / 180 * 5) * 125; }

// One dot of a ring around (350, centreY), the angle a clockwise from the top.
void RingDot(const Game& g, int i, double centreY) {
    const double a = i * kPi / 180 * kTimerRingStepDegrees;
    DrawImageRotated(Trunc(same::Cos(a - kHalfPi) * kRingRadius + g.shell.screenWidth / 2),
                     Trunc(same::Sin(a - kHalfPi) * kRingRadius + centreY), 1.0, a, g.assets.img321, 1, 0);
}

void WarningAndTimer(Game& g) {
    FlightState& f = g.flight;
    const ShellState& s = g.shell;
    const unsigned orange = MakeColor(255, 125, 0);
    SetBlendMode(BLEND_ADD, Trunc((BlinkWave(f) + 125) * f.sceneFade));
    PrintTextWithFont(Trunc(s.screenWidth / 2 - 150), Trunc(s.screenHeight / 2 - 100), orange, s.Font[2],
                      "<IMMOVABLE EVASION STRATEGY>");
    PrintTextWithFont(Trunc(s.screenWidth / 2 - 147), Trunc(s.screenHeight / 2 - 80), orange, s.Font[0],
                      "不動回避戦略と判断されたため速度制限");
    SetBlendMode(BLEND_NONE, 0);

    if (BlinkWave(f) > kAlarmThreshold) PlaySound(g.assets.seError, PLAY_ONCE, 1);

    f.speedLimitTicks += 1;
    if (f.speedLimitSeconds > 0.0) {
        f.speedLimitSeconds -= kSecondPerFrame;
    } else {
        f.speedLimitTicks = 0;
        f.stillFrames = 0;
        f.oneSideFrames = 0;
        f.speedLimitSeconds = 0.0;
    }
    if (f.speedLimitTicks >= kTicksPerSecond) f.speedLimitTicks = 0;
    f.releaseShown = 1;
    f.releaseOffset = 0.0;
}

void TimerDisplay(const Game& g) {
    const FlightState& f = g.flight;
    const ShellState& s = g.shell;
    const double centreY = s.screenHeight / 2 + 100;
    SetBlendMode(BLEND_ADD, Trunc(255 * f.sceneFade));
    PrintTextWithFont(Trunc(s.screenWidth / 2 - 23), Trunc(s.screenHeight / 2 - 10 + 100), MakeColor(255, 255, 255),
                      s.Font[5], "%04.1f", f.speedLimitSeconds);
    // A new ring each second, the newest dots brightest.
    for (int i = 0; i < f.speedLimitTicks; ++i) {
        SetBlendMode(BLEND_ADD, Trunc(double(i) / f.speedLimitTicks * 255 * f.sceneFade));
        RingDot(g, i, centreY);
    }
}

// The marker stays where the timer ran out and scrolls away with the course.
void ReleaseMarker(Game& g) {
    FlightState& f = g.flight;
    const ShellState& s = g.shell;
    f.releaseOffset += f.craftSpeed;
    if (s.screenHeight + kReleaseOffscreen <= f.releaseOffset) return;
    SetBlendMode(BLEND_ADD, Trunc(255 * f.sceneFade));
    PrintTextWithFont(Trunc(s.screenWidth / 2 - 15), Trunc(s.screenHeight / 2 - 10 + 100 - f.releaseOffset),
                      MakeColor(255, 255, 255), s.Font[5], "解除");
    const double centreY = s.screenHeight / 2 + 100 - f.releaseOffset;
    for (int i = 0; i < kReleaseRingDots; ++i) RingDot(g, i, centreY);
}

}  // namespace

void StillnessCountStep(Game& g) {
    FlightState& f = g.flight;
    const bool left = IsKeyDown(KEY_LEFT) != 0;
    const bool right = IsKeyDown(KEY_RIGHT) != 0;
    const bool oneSide = left != right;
    const bool counting = CountingAllowed(f);

    if (oneSide) {
        if (counting) f.oneSideFrames += 1;
        if (f.oneSideFrames >= kStillLimitFrames) f.stillFrames = kLimitTripped;
    } else if (f.oneSideFrames < kStillLimitFrames) {
        f.oneSideFrames = 0;
    }
    if (left && right) f.oneSideFrames = 0;

    if (oneSide) {
        if (f.stillFrames <= kStillLimitFrames) f.stillFrames = 0;
        if (LimitActive(f)) f.craftSpeed *= kOneSidePenalty;
    } else {
        if (counting && f.retireState == 0) f.stillFrames += 1;
        if (LimitActive(f)) f.craftSpeed *= kStillPenalty;
    }
}

void SpeedLimitLatchStep(Game& g) {
    FlightState& f = g.flight;
    if (!LimitActive(f)) {
        f.speedLimitLatched = 0;
    } else if (f.speedLimitLatched == 0) {
        f.speedLimitSeconds = kLimitSeconds;
        f.speedLimitLatched = 1;
    }
}

void StillnessDisplayStep(Game& g) {
    FlightState& f = g.flight;
    if (LimitActive(f)) WarningAndTimer(g);
    if (f.releaseShown != 1) return;
    if (LimitActive(f))
        TimerDisplay(g);
    else
        ReleaseMarker(g);
}
