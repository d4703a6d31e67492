// Not built yet.
#include "shell/shell.h"

void ModeSelectFrame(Game& g) { (void)g; }
