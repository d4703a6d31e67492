// Not built yet.
#include "flight/steps.h"

void SceneFadeStep(Game& g) { (void)g; }

void PlayCountStep(Game& g) { (void)g; }

void CountdownStep(Game& g) { (void)g; }
