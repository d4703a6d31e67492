// Where the game's fixed-size picture goes in a window of any size: as large
// as fits with its aspect kept, centred, black bars around it.
#pragma once

struct Letterbox {
    int x = 0, y = 0;  // top-left of the picture in the window
    int width = 0, height = 0;
    // The picture's scale is a whole number (1, 2, 3, ...): drawn sharp.
    bool wholeNumber = false;
};

// wholeNumberOnly: the largest whole-number scale that fits (bars around
// it); a window smaller than the picture still gets it shrunk to fit.
Letterbox FitPicture(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight, bool wholeNumberOnly);

// A window position (a mouse pointer) in picture coordinates; false when it
// lies on a bar (the position is then clamped to the picture's edge).
bool WindowToPicture(const Letterbox& box, int pictureWidth, int pictureHeight, int windowX, int windowY,
                     int& pictureX, int& pictureY);
