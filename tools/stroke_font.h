// Block capitals drawn as strokes, for the words in the game's pictures.
// Letters are polylines in a box of height 1 (y down), so text can be drawn
// at any size as a distance field: sharp cores and soft glows alike.
#pragma once

#include <vector>

#include "tools/canvas.h"

struct StrokeText {
    std::vector<Vec2> a, b;  // segment ends, in pixels
    float left = 0, top = 0, right = 0, bottom = 0;
    // Distance from p to the nearest stroke centre line.
    float Distance(Vec2 p) const;
};

// Lays out text (A-Z and space as far as defined) with its top-left at
// (x, y), capital height h, letter gap in units of h, and a forward slant
// (x shift per unit of height above the baseline).
StrokeText LayOutText(const char* text, float x, float y, float h, float gap, float slant);
// Width of the laid-out text in pixels, for centring.
float TextWidth(const char* text, float h, float gap, float slant);
