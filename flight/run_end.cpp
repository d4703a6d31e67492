// Not built yet.
#include "flight/steps.h"

void ResetRun(Game& g, ResetVariant variant) { (void)g; (void)variant; }

void RecordRetirement(Game& g, int slot) { (void)g; (void)slot; }

void RecordNormalEnd(Game& g, int slot, double metres) { (void)g; (void)slot; (void)metres; }

void RetireKeyStep(Game& g) { (void)g; }

void RetireAnimationStep(Game& g) { (void)g; }

void RetireRestartCompletionStep(Game& g) { (void)g; }

void RetireImageStep(Game& g) { (void)g; }

void RetireMenuCompletionStep(Game& g) { (void)g; }

void ResultStateStep(Game& g) { (void)g; }
