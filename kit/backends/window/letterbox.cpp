/*
 * Fits a picture's rectangle into a window and maps window positions back through that rectangle
 * to picture pixels. WindowToPicture divides by the box FitPicture made, so it needs the same
 * picture size. Products of a window size and a picture size are taken in 64 bits, since they can
 * overflow an int.
 */
#include "kit/backends/window/letterbox.h"

#include <algorithm>
#include <cstdint>

Letterbox FitPicture(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight, bool wholeNumberOnly) {
    Letterbox box;
    if (windowWidth <= 0 || windowHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return box;
    // 0 when the window is smaller than the picture either way; the shape-keeping fit below then
    // shrinks it.
    const int whole = std::min(windowWidth / pictureWidth, windowHeight / pictureHeight);
    if (whole >= 1 && wholeNumberOnly) {
        box.width = pictureWidth * whole;
        box.height = pictureHeight * whole;
    } else if (int64_t(windowWidth) * pictureHeight <= int64_t(windowHeight) * pictureWidth) {
        // Width decides; the height rounds to the nearest pixel.
        box.width = windowWidth;
        // Both sides are doubled so that half the divisor can be added in integers: 320x200 in a
        // 500x400 window gives 200320 / 640 = 313, from 312.5.
        box.height = int((int64_t(windowWidth) * pictureHeight * 2 + pictureWidth) / (int64_t(pictureWidth) * 2));
    } else {
        box.height = windowHeight;
        box.width = int((int64_t(windowHeight) * pictureWidth * 2 + pictureHeight) / (int64_t(pictureHeight) * 2));
    }
    // A very flat or narrow picture can round to 0 pixels, which would leave WindowToPicture no
    // picture area.
    box.width = std::max(1, std::min(box.width, windowWidth));
    box.height = std::max(1, std::min(box.height, windowHeight));
    box.x = (windowWidth - box.width) / 2;
    box.y = (windowHeight - box.height) / 2;
    // Judged from the final size, so a smooth fit that lands on an exact multiple counts too.
    box.wholeNumber = box.width % pictureWidth == 0 && box.height % pictureHeight == 0 &&
                      box.width / pictureWidth == box.height / pictureHeight;
    return box;
}

bool WindowToPicture(const Letterbox& box, int pictureWidth, int pictureHeight, int windowX, int windowY,
                     int& pictureX, int& pictureY) {
    if (box.width <= 0 || box.height <= 0) {
        pictureX = pictureY = 0;
        return false;
    }
    const int64_t dx = int64_t(windowX) - box.x;
    const int64_t dy = int64_t(windowY) - box.y;
    const bool inside = dx >= 0 && dy >= 0 && dx < box.width && dy < box.height;
    // The picture pixel whose scaled area holds the window pixel.
    const int64_t px = dx < 0 ? 0 : dx * pictureWidth / box.width;
    const int64_t py = dy < 0 ? 0 : dy * pictureHeight / box.height;
    // Past the far edge the quotient is too large: dx 640 in a 640-wide box gives 320 of 320,
    // clamped to 319.
    pictureX = int(std::min<int64_t>(px, pictureWidth - 1));
    pictureY = int(std::min<int64_t>(py, pictureHeight - 1));
    return inside;
}
