// Not built yet.
#include "shell/shell.h"

void DistanceGraphFrame(Game& g) { (void)g; }
