// Not built yet.
#include "flight/steps.h"

void CourseUpdateStep(Game& g) { (void)g; }

void CourseDrawStep(Game& g) { (void)g; }

void PitDashStep(Game& g) { (void)g; }

void KeyLabelStep(Game& g) { (void)g; }
