// State of the title, mode select and distance graph screens.
#pragma once

#include <cstdint>

#include "kit/kit.h"

constexpr int kModeLineCount = 12;
constexpr int kMdCount = 4;

struct TitleState {
    double titleFade;
    int32_t titleEnterPressed;
    double Px222[5];
    double Py222[5];
    double addPx222[5];
};

struct ModeSelectState {
    int32_t modeCursor;
    // CurrentSlot combines this with the flight's actionRoll, levelFixed and level, so it decides
    // which record slot a run is saved to.
    int32_t mdIndex;
    int32_t MDs[10];
    int32_t upDownLatch;
    int32_t mdKeyLatch;
    int32_t mdSlideState;
    double mdSlideVelocity;
    double mdSlideOffset;
    double selectPresence;
    int32_t startRequested;
    // Set on every return from a flight, because the RETURN press that closes the result can still
    // be down when this screen appears.
    int32_t enterGuard;
    // Cleared by every ResetRun variant.
    int32_t bestSumValid;
    double bestSum;
    double listScrollY;
    DateTime date;
};

struct GraphState {
    double graphFade;
    int32_t graphSelection;
    int32_t graphKeyLatch;
    int32_t rightHeldFrames, leftHeldFrames;
    int32_t rightRepeatTicks, leftRepeatTicks;
    double graphScrollTarget;
    double graphScrollX;
    double wheelTotal;
    double wheelSmoothed;
    double graphWidth;
    double infoBoxOpen;
    DateTime date;
};
