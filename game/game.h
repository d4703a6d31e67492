// The whole game state: plain data in fixed storage, created with its start
// values by StartUp and changed only inside the frame loop.
#pragma once

#include <cmath>
#include <cstdint>

#include "game/flight_state.h"
#include "game/screen_state.h"
#include "records/record_file.h"

enum SceneId : int32_t {
    SceneTitle = 0,
    SceneFlight = 1,
    SceneModeSelect = 2,
    SceneDistanceGraph = 3,
    // A best run's replay watched in the window (never headless).
    SceneReplay = 4,
};

constexpr int kFontEntries = 15;

struct ShellState {
    double screenWidth;
    double screenHeight;
    int32_t Scene;
    int64_t frameDeadline;
    int32_t screenshotKeyHeld;
    // The number of the last picture taken this session: its files may still
    // be on their way to disk when the next press looks for a free number.
    int64_t lastScreenshotNumber;
    double screenshotFlash;
    const char* recordFileName;
    char screenshotFileName[128];
    int32_t Font[kFontEntries];
};

// Handles of every image and sound, named after their files.
struct Assets {
    int32_t imgCrasher4, imgFire, imgHitpng, imgRloop, img321, imgLaserball;
    int32_t imgTitle, imgEnt, imgRetire, imgPit, imgDash, imgGsc;

    int32_t seHazard, seShoot, seHit, se321, seGo, seError, seCheck, seClear, seHigh, seEngstart, seFlight2,
        seGamestart, seSelup, seSeldown, seSeler, seSelmdup, seSelmddown, seDamdown, seReturn, seGmstmodeindf,
        seGscup, seGscdown, seGraph, seGsch;
};

struct Game {
    ShellState shell;
    Assets assets;
    RecordFile records;
    FlightState flight;
    LaserBall balls[kLaserBallCount];
    TrailSegment trails[kTrailSegmentCount];
    TitleState title;
    ModeSelectState select;
    GraphState graph;
};

// Truncation toward zero to an integer pixel, blend parameter or index,
// defined for every double: NaN gives 0 and values beyond the int range
// stop at its ends (damaged records can hold any bit pattern).
inline int Trunc(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return int(v);
}

// The record slot of the current play setting.
inline int CurrentSlot(const Game& g) {
    return RecordSlotFor(g.select.mdIndex, g.flight.actionRoll, g.flight.levelFixed, g.flight.level);
}
