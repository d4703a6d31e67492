// State of the flight run: plain fields, owned step by step by the flight
// files, plus the fixed pools of laser balls and trail segments.
#pragma once

#include <cstdint>

constexpr int kLaserBallCount = 100;
constexpr int kTrailSegmentCount = 3000;
constexpr int kLevelCount = 10;

constexpr double metresPerUnit = 0.0896;
constexpr double kPi = 3.14159265358979;
constexpr double kHalfPi = 1.570796326794895;
constexpr double kOneNinth = 0.1111111111111111;

struct LaserBall {
    int32_t x, y;    // world position
    int32_t vx, vy;  // tenths of a pixel per frame
    double heading;  // radians, 0 right, growing towards screen-down
    int32_t age;
    int32_t active;
};

struct TrailSegment {
    int32_t x1, y1, x2, y2;  // world coordinates
    int32_t age;
    int32_t active;
};

struct FlightState {
    // Run start and countdown.
    double frameCount;
    int32_t playCounted;
    double sceneFade;
    double bannerFade;
    int32_t countdownValue;
    int32_t countdownTicks;
    double countdownFade;

    // Play setting (the MD index lives with the mode select screen).
    int32_t actionRoll;
    int32_t levelFixed;
    double level;
    int32_t levelUpSignal;

    // Craft, speed and distance.
    double craftX, craftY;
    double steerX;
    double sideVelocity;
    double nudgeY;
    double craftBaseY;
    double courseY;
    double craftSpeed;
    double topSpeed;
    double flightDistance;
    double lastCourseY;
    double shakeX, shakeY;
    double hitFlash;
    double hitJitter;
    int32_t damage;
    int32_t damageLimit;
    int32_t crashed;
    int32_t engineBaseFrequency;

    // Emitter.
    double emitterX, emitterY;
    double emitterBaseY;
    double emitterPrevX, emitterPrevY;
    double emitterHeading;
    int32_t fireCooldown;
    double fireRateByLevel[kLevelCount + 1];
    double ballThrustByLevel[kLevelCount + 1];

    // Course objects.
    double backgroundScrollY;
    double markerY;
    double markerMetres;
    int32_t markerPassed;
    double pitX, pitY;
    double dashX, dashY;
    int32_t pitTouched;

    // Head-up display.
    int32_t recordJinglePlayed;
    int32_t levelBannerFrames;
    double levelBannerPos;

    // Stillness detection and speed limit.
    int32_t oneSideFrames;
    int32_t stillFrames;
    int32_t speedLimitLatched;
    double speedLimitSeconds;
    int32_t speedLimitTicks;
    int32_t releaseShown;
    double releaseOffset;

    // Run end and result.
    int32_t retireState;
    double retireOffset;
    int32_t retirePhase;
    double retireVelocity;
    int32_t recordsSaved;
    int32_t newBest;
    double resultFade;
};

// The speed limit is active while stillFrames is above this.
constexpr int32_t kStillLimitFrames = 324;
