// Segments in one colour: one-pixel lines walked step by step along their
// major axis, and thick ones filled as the rectangle around the line,
// both clipped to the screen (and a band's rows) before they loop.
#include "kit/draw/segments.h"

#include "kit/draw/bands.h"
#include "kit/draw/blend.h"
#include "kit/draw/paint.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace raster;

namespace {

// ---- thick segments ----

// Cuts the segment to the box [lo, hiX] x [lo, hiY] (Liang-Barsky); false
// when nothing of it is inside.
bool ClipSegment(double& ax, double& ay, double& bx, double& by, double lo, double hiX, double hiY) {
    const double dx = bx - ax, dy = by - ay;
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - lo, hiX - ax, ay - lo, hiY - ay};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    const double nax = ax + t0 * dx, nay = ay + t0 * dy;
    bx = ax + t1 * dx, by = ay + t1 * dy;
    ax = nax, ay = nay;
    return true;
}

// ceil(v) clamped to [0, limit], without a library call.
inline int CeilColumn(double v, int limit) {
    v = std::clamp(v, -1.0, double(limit));
    const int i = int(v);
    return std::clamp(i + (i < v), 0, limit);
}

// Fills the convex quad: the pixels whose centres are inside, a centre on
// a left or top edge counting as inside, in rows [rowLo, rowHi) alone.
void FillQuad(Framebuffer& fb, const Paint& paint, const double (&qx)[4], const double (&qy)[4], int rowLo,
              int rowHi) {
    struct Edge {
        double yTop, yBottom, x, slope;  // x at yTop, dx per unit of y
    };
    Edge edges[4];
    int count = 0;
    double yMin = qy[0], yMax = qy[0];
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) & 3;
        yMin = std::min(yMin, qy[i]), yMax = std::max(yMax, qy[i]);
        if (qy[i] == qy[j]) continue;  // a level edge bounds no row
        const int top = qy[i] < qy[j] ? i : j, bottom = top == i ? j : i;
        edges[count++] = {qy[top], qy[bottom], qx[top], (qx[bottom] - qx[top]) / (qy[bottom] - qy[top])};
    }
    const int row0 = std::max(rowLo, int(std::clamp(std::ceil(yMin - 0.5), 0.0, double(kH))));
    const int row1 = std::min(rowHi, int(std::clamp(std::ceil(yMax - 0.5), 0.0, double(kH))));
    const bool add = paint.mode == kBlendAdd;
    for (int row = row0; row < row1; ++row) {
        const double cy = row + 0.5;
        double left = 1e300, right = -1e300;
        for (int e = 0; e < count; ++e) {
            const Edge& ed = edges[e];
            if (cy < ed.yTop || cy >= ed.yBottom) continue;
            const double x = ed.x + (cy - ed.yTop) * ed.slope;
            left = std::min(left, x);
            right = std::max(right, x);
        }
        if (!(left < right)) continue;
        const int x0 = CeilColumn(left - 0.5, kW), x1 = CeilColumn(right - 0.5, kW);
        if (add) {
            AddSpan(fb.pixels + row * kW + x0, x1 - x0, paint.add);  // without a call: trail rows are short
        } else {
            PaintRow(fb, row, x0, x1, paint);
        }
    }
}

void ThickSegment(Framebuffer& fb, const Paint& paint, int x1, int y1, int x2, int y2, int thickness) {
    // A strip the segment cannot reach (it is filed under every strip it
    // might) skips the square root and the divisions.
    int rowLo = 0, rowHi = kH;
    BandClipRows(rowLo, rowHi);
    int64_t top, bottom;
    SegmentRows(y1, y2, thickness, top, bottom);
    if (bottom <= rowLo || top >= rowHi) return;
    const double dx = double(x2) - x1, dy = double(y2) - y1;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0) return;
    const double half = thickness / 2.0;
    // Past this margin the rectangle cannot reach the screen, so cutting
    // the line there changes no pixel and keeps the arithmetic small.
    const double margin = half + 2;
    // End points are pixel centres, as for the one-pixel line.
    double ax = x1 + 0.5, ay = y1 + 0.5, bx = x2 + 0.5, by = y2 + 0.5;
    auto inside = [&](double px, double py) {
        return px >= -margin && px <= kW + margin && py >= -margin && py <= kH + margin;
    };
    if (!(inside(ax, ay) && inside(bx, by)) && !ClipSegment(ax, ay, bx, by, -margin, kW + margin, kH + margin))
        return;
    const double nx = -dy / length * half, ny = dx / length * half;
    const double qx[4] = {ax + nx, bx + nx, bx - nx, ax - nx};
    const double qy[4] = {ay + ny, by + ny, by - ny, ay - ny};
    FillQuad(fb, paint, qx, qy, rowLo, rowHi);
}

// A one-pixel line from (x1, y1) towards (x2, y2), the end point left out so
// joined segments do not blend their joints twice. Each step along the
// major axis sets one pixel, its minor coordinate rounded from the exact
// line; only the steps inside the screen are visited.
void ThinSegment(Framebuffer& fb, const Paint& paint, int x1, int y1, int x2, int y2) {
    const int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
    if (dx == 0 && dy == 0) return;
    int rowLo = 0, rowHi = kH;
    BandClipRows(rowLo, rowHi);
    if (std::max(x1, x2) < 0 || std::min(x1, x2) >= kW || std::max(y1, y2) < rowLo || std::min(y1, y2) >= rowHi) return;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const int64_t a1 = xMajor ? x1 : y1, b1 = xMajor ? y1 : x1;
    const int64_t da = xMajor ? dx : dy, db = xMajor ? dy : dx;
    // [aFirst, aLimit) and [bFirst, bLimit): the drawable columns and rows
    // along the major and minor axes.
    const int64_t aFirst = xMajor ? 0 : rowLo, bFirst = xMajor ? rowLo : 0;
    const int64_t aLimit = xMajor ? kW : rowHi, bLimit = xMajor ? rowHi : kW;
    const int64_t sa = da > 0 ? 1 : -1, sb = db >= 0 ? 1 : -1;
    const int64_t ada = std::llabs(da), adb = std::llabs(db);
    int64_t tLo, tHi;
    if (sa > 0) {
        tLo = std::max<int64_t>(0, aFirst - a1);
        tHi = std::min<int64_t>(ada, aLimit - a1);
    } else {
        tLo = std::max<int64_t>(0, a1 - (aLimit - 1));
        tHi = std::min<int64_t>(ada, a1 + 1 - aFirst);
    }
    if (tLo >= tHi) return;
    // minor(t) = b1 + sb * floor((2 t adb + ada) / (2 ada)); the start
    // can need 128 bits (far off-screen ends), the steps after it do not.
    const int64_t den = 2 * ada;
    int64_t q, r;
    if (tLo <= INT32_MAX && adb <= INT32_MAX) {
        const int64_t num = 2 * tLo * adb + ada;  // below 2^63
        q = num / den, r = num % den;
    } else {
        const __int128 num = __int128(2 * tLo) * adb + ada;
        q = int64_t(num / den), r = int64_t(num % den);
    }
    // Walked as the pixel's index, one step along the major axis each
    // time and one along the minor one when the remainder carries (without
    // a branch: which steps carry follows no pattern).
    const int64_t a = a1 + sa * tLo;
    int64_t b = b1 + sb * q;
    int64_t at = xMajor ? b * kW + a : a * kW + b;
    const int64_t majorStep = xMajor ? sa : sa * kW, minorStep = xMajor ? sb * kW : sb;
    const auto walk = [&](auto paintPixel) {
        for (int64_t t = tLo; t < tHi; ++t) {
            if (b >= bFirst && b < bLimit) {
                paintPixel(fb.pixels[at]);
            } else if ((sb > 0) == (b >= bLimit)) {
                break;  // moving away from the screen
            }
            at += majorStep;
            r += 2 * adb;
            const int64_t carry = -int64_t(r >= den);
            r -= den & carry, b += sb & carry, at += minorStep & carry;
        }
    };
    switch (paint.mode) {
        case kBlendNone: walk([&](uint32_t& d) { PaintPixelIn<kBlendNone>(d, paint); }); break;
        case kBlendAlpha: walk([&](uint32_t& d) { PaintPixelIn<kBlendAlpha>(d, paint); }); break;
        default: walk([&](uint32_t& d) { PaintPixelIn<kBlendAdd>(d, paint); });
    }
}

}  // namespace

void RasterSegment(Framebuffer& fb, BlendState blend, int x1, int y1, int x2, int y2, uint32_t colour,
                   int thickness) {
    Paint paint;
    if (!MakePaint(blend, colour, paint)) return;
    if (thickness <= 1) ThinSegment(fb, paint, x1, y1, x2, y2);
    else ThickSegment(fb, paint, x1, y1, x2, y2, thickness);
}
