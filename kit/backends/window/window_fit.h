// Window sizes and places that fit the usable area of a display (the screen
// less panels and docks), the window manager's frame included: arithmetic
// only, tested alone.
#pragma once

struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;
};

// What the window manager adds around the window's own pixels.
struct FrameExtents {
    int left = 0, right = 0, top = 0, bottom = 0;
};

struct WindowSize {
    int width = 0, height = 0;
};

// The window for a scale of the picture (1, 2, ...): that scale when the
// window with its frame fits the area, else the largest that does: a
// smaller whole-number scale where wholeNumber is on, otherwise the largest
// size with the picture's shape; the picture shrunk to fit where even 1x
// does not.
WindowSize ScaledWindowFits(int scale, int pictureWidth, int pictureHeight, bool wholeNumber, const ScreenArea& usable,
                            const FrameExtents& frame);
// A window of any size (dragged, or kept from the last start) cut down each
// way to what fits, but never below the minimum.
WindowSize WindowSizeFits(WindowSize size, WindowSize minimum, const ScreenArea& usable, const FrameExtents& frame);
// The window's top-left moved as little as possible so that the window
// with its frame lies inside the area (its top-left frame corner inside
// where it is larger).
void PlaceInside(int& x, int& y, WindowSize size, const ScreenArea& usable, const FrameExtents& frame);
