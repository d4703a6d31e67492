// Not built yet.
#include "flight/steps.h"
#include "shell/shell.h"

void TopOfFrameUpdate(Game& g) { (void)g; }

void EngineSoundStep(Game& g) { (void)g; }

void CrashCheckStep(Game& g) { (void)g; }

void SteeringStep(Game& g) { (void)g; }

void NudgeStep(Game& g) { (void)g; }

void NudgeDecayStep(Game& g) { (void)g; }

void SpeedStep(Game& g) { (void)g; }

void CraftPositionStep(Game& g) { (void)g; }

void ShakeStep(Game& g) { (void)g; }

void WallsStep(Game& g) { (void)g; }

void CraftDrawStep(Game& g) { (void)g; }
