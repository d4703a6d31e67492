// Hang-up, terminate and interrupt end the game the way closing the window
// does: the frame loop stops at the next frame and the end of the session
// runs (the last records saved or rescued), instead of the process dying
// between save points.
#pragma once

// Installs the handlers, where the signal is not ignored already. Before
// the kit starts, so that the window backend keeps them.
void CatchEndSignals();
// True once one of the signals came.
bool EndSignalled();
