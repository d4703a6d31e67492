// The few Xlib calls the real-window test makes itself. Xlib is loaded at
// run time (the test program does not link against X), and its headers stay
// in window_x.cpp: their names clash with the kit's.
#pragma once

#include <string>

// False when libX11 cannot be loaded.
bool XToolsLoaded();
// What a window's close button does: WM_DELETE_WINDOW to the window.
bool AskWindowToClose(const std::string& display, unsigned long window);
// The share of the window's pixels in (0, 0)-(width, height) that are not
// black; -1 when the window cannot be read.
double WindowLitShare(const std::string& display, unsigned long window, int width, int height);
