// Whether a window manager looks after the game's window. Fullscreen goes
// through it where one runs (the standard EWMH fullscreen state, which it
// places and undoes itself); on a bare X server nobody would answer that
// request, so the window is then made fullscreen by hand.
#pragma once

#include <SDL.h>

// True on an X display whose root names a live EWMH window manager, and on
// every other video driver (Wayland's compositor always places windows);
// false on a bare X server.
bool WindowManagerRuns(SDL_Window* window);
