// Not built yet.
#include "shell/shell.h"

void TitleFrame(Game& g) { (void)g; }
