// Not built yet.
#include "flight/steps.h"

void StillnessCountStep(Game& g) { (void)g; }

void SpeedLimitLatchStep(Game& g) { (void)g; }

void StillnessDisplayStep(Game& g) { (void)g; }
