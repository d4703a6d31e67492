// Rectangles in one colour, filled (the rows shared out in bands) or as
// their one-pixel outline.
#include "kit/draw/rects.h"

#include "kit/draw/bands.h"
#include "kit/draw/blend.h"
#include "kit/draw/paint.h"

#include <algorithm>
#include <cstdint>

using namespace raster;

void RasterRect(Framebuffer& fb, BlendState blend, int x1, int y1, int x2, int y2, uint32_t colour, bool fill) {
    Paint paint;
    if (!MakePaint(blend, colour, paint)) return;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (x1 == x2 || y1 == y2) return;
    // Clamping needs the corners in order. A rectangle wholly off one side collapses to an empty
    // range: columns 710 to 720 both become 700, and PaintRow skips them.
    const int cx0 = std::clamp(x1, 0, kW), cx1 = std::clamp(x2, 0, kW);
    const int cy0 = std::clamp(y1, 0, kH), cy1 = std::clamp(y2, 0, kH);
    if (fill) {
        struct FillJob {
            Framebuffer* fb;
            Paint paint;
            int x0, x1;
        } const job{&fb, paint, cx0, cx1};
        RunBands(
            &job,
            [](const void* j, int y0, int y1) {
                const FillJob& f = *static_cast<const FillJob*>(j);
                for (int row = y0; row < y1; ++row) PaintRow(*f.fb, row, f.x0, f.x1, f.paint);
            },
            cy0, cy1, cx1 - cx0);
        return;
    }
    // Top and bottom rows in full, then the sides between them, so no
    // pixel is blended twice.
    const int64_t bottom = int64_t(y2) - 1, right = int64_t(x2) - 1;
    int rowLo = 0, rowHi = kH;
    BandClipRows(rowLo, rowHi);
    if (y1 >= rowLo && y1 < rowHi) PaintRow(fb, y1, cx0, cx1, paint);
    // In a rectangle one row high, bottom equals y1, and painting it again would mix or add the
    // colour twice.
    if (bottom != y1 && bottom >= rowLo && bottom < rowHi) PaintRow(fb, int(bottom), cx0, cx1, paint);
    // From y1 = 10 to y2 = 14 the sides take rows 11 and 12. At height one, side0 passes side1 and
    // the loop does not run.
    const int side0 = std::clamp(y1 + 1, rowLo, rowHi), side1 = std::clamp(int(bottom), rowLo, rowHi);
    for (int row = side0; row < side1; ++row) {
        // Tests the unclipped x1, not cx0, so a side lying off the screen is left out instead of
        // being drawn along the screen's edge.
        if (x1 >= 0 && x1 < kW) PaintPixel(fb.pixels[row * kW + x1], paint);
        if (right != x1 && right >= 0 && right < kW) PaintPixel(fb.pixels[row * kW + right], paint);
    }
}
