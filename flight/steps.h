// The step procedures of the flight frame, grouped by the file that holds
// them. FlightFrame (flight_frame.cpp) calls them in their fixed order.
#pragma once

#include "game/game.h"

// countdown.cpp: run start and countdown.
void SceneFadeStep(Game& g);
void PlayCountStep(Game& g);
void CountdownStep(Game& g);

// craft.cpp: craft control, speed and distance (TopOfFrameUpdate too).
void EngineSoundStep(Game& g);
void CrashCheckStep(Game& g);
void SteeringStep(Game& g);
void NudgeStep(Game& g);
void NudgeDecayStep(Game& g);
void SpeedStep(Game& g);
void CraftPositionStep(Game& g);
void ShakeStep(Game& g);
void WallsStep(Game& g);
void CraftDrawStep(Game& g);

// stillness.cpp: stillness detection and speed limit.
void StillnessCountStep(Game& g);
void SpeedLimitLatchStep(Game& g);
void StillnessDisplayStep(Game& g);

// lasers.cpp: emitter, homing laser balls and laser trails.
void LaserBallStep(Game& g);
void EmitterStep(Game& g);
void TrailStep(Game& g);
void EmitterDrawStep(Game& g);

// course.cpp: background, distance marker, pit and dash, key labels.
void CourseUpdateStep(Game& g);
void CourseDrawStep(Game& g);
void PitDashStep(Game& g);
void KeyLabelStep(Game& g);

// hud.cpp: head-up display and frame pacing.
void StatusLineStep(Game& g);
void ModeLineStep(Game& g);
void BestLineStep(Game& g);
void RemainingLineStep(Game& g);
void GaugesStep(Game& g);
void CountdownDisplayStep(Game& g);
void LevelBannerStep(Game& g);
void RunStartBannerStep(Game& g);
void FramePacingStep(Game& g);

// run_end.cpp: retirement, run end, records, run reset.
enum ResetVariant { Restart, RetireRestart, RetireToMenu, ReturnFromResult };
void ResetRun(Game& g, ResetVariant variant);
void RecordRetirement(Game& g, int slot);
void RecordNormalEnd(Game& g, int slot, double metres);
void RetireKeyStep(Game& g);
void RetireAnimationStep(Game& g);
void RetireRestartCompletionStep(Game& g);
void RetireImageStep(Game& g);
void RetireMenuCompletionStep(Game& g);
void ResultStateStep(Game& g);

// result.cpp: the result overlay of a crashed run at rest (called by the
// result state step) and its RETURN key.
void ResultOverlayStep(Game& g);

// Neither crashed nor retiring: the craft is the player's to fly.
inline bool Flying(const FlightState& f) { return f.crashed == 0 && f.retireState == 0; }
// From GO on: the craft moves forward, fires and can be retired.
inline bool AfterGo(const FlightState& f) { return f.countdownValue < 1; }

// Forward speed in km/h: positive while flying forward.
inline double SpeedKmh(const FlightState& f) { return f.craftSpeed * 0.0896 * 60 * 60 * 60 / -1000; }
// Metres flown in the current run.
inline double MetresFlown(const FlightState& f) { return std::fabs(f.flightDistance) * metresPerUnit; }
