// Not built yet.
#include "flight/steps.h"

void LaserBallStep(Game& g) { (void)g; }

void EmitterStep(Game& g) { (void)g; }

void TrailStep(Game& g) { (void)g; }

void EmitterDrawStep(Game& g) { (void)g; }
