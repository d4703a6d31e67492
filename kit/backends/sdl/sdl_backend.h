// The SDL window backend: a resizable window that shows the kit's
// framebuffer once per frame, scaled to the window with bars around
// (sdl_present.h); keyboard, gamepad and wheel input; the clock; and the
// sound device that pulls samples from the mixer.
#pragma once

#include "kit/backends/backend.h"

// A new window backend, not yet open; the caller owns it.
KitBackend* KitMakeSdlBackend();
// Asks the window to come to the front at its next events (a second start
// of the game asked for it). Safe from any thread; asked before the window
// opens, it comes forward as it opens.
void SdlAskWindowForward();
