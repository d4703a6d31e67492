// A game started together with its X server (a cabinet's start-up unit, a
// script that starts the server and then the game) can ask for the display
// before the server listens, and SDL then falls back to a window in memory.
// An X server takes its display's lock file first thing as it starts, so a
// lock held by a live process while the display does not answer means a
// server on its way: the window start waits for it a little. A display with
// no server at all still fails at once, and so does one whose server was
// started with -displayfd: that server takes no lock, and whoever started
// it learns its name only once it listens.
#pragma once

// The number of a display on this machine (":0", ":1.0", "unix:2"); -1 for
// a display reached over the network (as ssh forwards one:
// "localhost:10.0") or a name that is no X display.
int LocalXDisplayNumber(const char* display);

// Whether a live process holds the lock of that display on this machine,
// in lockFolder (where X servers keep their locks: kXLockFolder).
constexpr const char* kXLockFolder = "/tmp";
bool XServerStarting(const char* display, const char* lockFolder = kXLockFolder);
