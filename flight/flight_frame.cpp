// One frame of the flight run: a fixed sequence of steps. The order is the
// game's rules (a ball fired this frame moves next frame, the HUD reads the
// speed after the hits, the records are written after the HUD), so it is
// kept here in one place.
#include "flight/steps.h"
#include "game/frames.h"
#include "replay/race_your_best.h"

void FlightFrame(Game& g) {
    EngineSoundStep(g);         // 1
    SceneFadeStep(g);           // 2
    PlayCountStep(g);           // 3
    CountdownStep(g);           // 4
    CrashCheckStep(g);          // 5
    SteeringStep(g);            // 6
    NudgeStep(g);               // 7
    StillnessCountStep(g);      // 8
    NudgeDecayStep(g);          // 9
    SpeedStep(g);               // 10
    CraftPositionStep(g);       // 11
    ShakeStep(g);               // 12
    WallsStep(g);               // 13
    SpeedLimitLatchStep(g);     // 14
    LaserBallStep(g);           // 15
    EmitterStep(g);             // 16
    CourseUpdateStep(g);        // 17
    CourseDrawStep(g);          // 18
    PitDashStep(g);             // 19
    KeyLabelStep(g);            // 20
    TrailStep(g);               // 21
    RaceYourBestStep(g);        // the window's ghost of the best run, when set
    CraftDrawStep(g);           // 22

    // Head-up display.
    StatusLineStep(g);
    ModeLineStep(g);
    BestLineStep(g);
    RemainingLineStep(g);
    GaugesStep(g);
    StillnessDisplayStep(g);
    CountdownDisplayStep(g);
    EmitterDrawStep(g);
    LevelBannerStep(g);
    RunStartBannerStep(g);
    FramePacingStep(g);

    // Run end.
    RetireKeyStep(g);
    RetireAnimationStep(g);
    RetireRestartCompletionStep(g);
    RetireImageStep(g);
    RetireMenuCompletionStep(g);
    ResultStateStep(g);
}
