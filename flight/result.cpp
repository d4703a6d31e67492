// Not built yet.
#include "flight/steps.h"

void ResultOverlayStep(Game& g) { (void)g; }
