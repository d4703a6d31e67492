/*
 * Sizes and places a window so that it fits the usable area with its frame. Sizes are compared
 * with the room left inside the frame, whereas PlaceInside works on the outer rectangle and
 * converts back at the end.
 */
#include "kit/backends/window/window_fit.h"

#include <algorithm>

#include "kit/backends/window/letterbox.h"

namespace {

// The room left for the window's own pixels once the frame is around it.
WindowSize Room(const ScreenArea& usable, const FrameExtents& frame) {
    // At least 1 each way, so FitPicture never gets an empty window from a tiny area.
    return {std::max(1, usable.width - frame.left - frame.right), std::max(1, usable.height - frame.top - frame.bottom)};
}

}  // namespace

WindowSize ScaledWindowFits(int scale, int pictureWidth, int pictureHeight, bool wholeNumber, const ScreenArea& usable,
                            const FrameExtents& frame) {
    const WindowSize room = Room(usable, frame);
    const WindowSize want{pictureWidth * scale, pictureHeight * scale};
    if (want.width <= room.width && want.height <= room.height) return want;
    // For 320x200 at scale 4 in a room of 1000x900, this gives 960x600 with wholeNumber and
    // 1000x625 without.
    const Letterbox box = FitPicture(room.width, room.height, pictureWidth, pictureHeight, wholeNumber);
    return {box.width, box.height};
}

WindowSize WindowSizeFits(WindowSize size, WindowSize minimum, const ScreenArea& usable, const FrameExtents& frame) {
    const WindowSize room = Room(usable, frame);
    // The minimum is applied last, so it wins even where the window then exceeds the room.
    return {std::max(minimum.width, std::min(size.width, room.width)),
            std::max(minimum.height, std::min(size.height, room.height))};
}

void PlaceInside(int& x, int& y, WindowSize size, const ScreenArea& usable, const FrameExtents& frame) {
    // The frame's corner, kept inside; then the far edge, unless that would
    // push the corner out.
    int left = x - frame.left, top = y - frame.top;
    const int outerWidth = size.width + frame.left + frame.right;
    const int outerHeight = size.height + frame.top + frame.bottom;
    // The order matters for a window that is too large: 1200 wide in an area of 1000 at 0, the far
    // edge asks for -200 and the outer max brings it back to 0.
    left = std::max(usable.x, std::min(left, usable.x + usable.width - outerWidth));
    top = std::max(usable.y, std::min(top, usable.y + usable.height - outerHeight));
    x = left + frame.left;
    y = top + frame.top;
}
