// Not built yet.
#include "flight/steps.h"

void StatusLineStep(Game& g) { (void)g; }

void ModeLineStep(Game& g) { (void)g; }

void BestLineStep(Game& g) { (void)g; }

void RemainingLineStep(Game& g) { (void)g; }

void GaugesStep(Game& g) { (void)g; }

void CountdownDisplayStep(Game& g) { (void)g; }

void LevelBannerStep(Game& g) { (void)g; }

void RunStartBannerStep(Game& g) { (void)g; }

void FramePacingStep(Game& g) { (void)g; }
