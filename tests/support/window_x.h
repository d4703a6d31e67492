// The few Xlib calls the real-window test makes itself. Xlib is loaded at
// run time (the test program does not link against X), and its headers stay
// in window_x.cpp: their names clash with the kit's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// False when libX11 or libXtst cannot be loaded.
bool XToolsLoaded();
// True once an X server answers on the display.
bool DisplayAnswers(const std::string& display);
// What a window's close button does: WM_DELETE_WINDOW to the window.
bool AskWindowToClose(const std::string& display, unsigned long window);
// The window's pixels in (0, 0)-(width, height) as 0x00RRGGBB rows; false
// when the window cannot be read.
bool WindowPixels(const std::string& display, unsigned long window, int width, int height,
                  std::vector<uint32_t>& out);
// Presses or releases exactly the key of the keysym ("Control_R"), through
// the server's input like a keyboard, without the modifiers xdotool adds.
bool PressKey(const std::string& display, const char* keysym, bool down);
