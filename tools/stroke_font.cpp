/*
 * Turns a short string into line segments and measures the distance to them, from a table of
 * letter shapes in a box of height 1. LayOutText scales, slants and shifts each glyph's polylines
 * into paired segment ends, which StrokeText::Distance then searches for the nearest. TextWidth
 * repeats the same advance arithmetic without building segments, so the two must change together.
 */
#include "tools/stroke_font.h"

#include <algorithm>
#include <cmath>

namespace {

// (kEnd, 0) ends a polyline, (kEnd, kEnd) the glyph.
constexpr float kEnd = -1.0f;

struct Glyph {
    char c;
    float width;
    // A negative x is read as a marker, so glyph coordinates must stay at 0 or above. Without its
    // terminator a list would run on into the zero-filled rest as points at (0, 0).
    float pts[40];  // x, y pairs; polylines separated by (kEnd, 0)
};

// Chamfered, squared shapes: they read as a racing display face.
const Glyph kGlyphs[] = {
    {'T', 0.72f, {0, 0, 0.72f, 0, kEnd, 0, 0.36f, 0, 0.36f, 1, kEnd, kEnd}},
    {'O', 0.72f, {0.16f, 0, 0.56f, 0, 0.72f, 0.16f, 0.72f, 0.84f, 0.56f, 1, 0.16f, 1, 0, 0.84f, 0, 0.16f, 0.16f,
                  0, kEnd, kEnd}},
    {'R', 0.72f, {0, 1, 0, 0, 0.56f, 0, 0.72f, 0.14f, 0.72f, 0.38f, 0.58f, 0.52f, 0, 0.52f, kEnd, 0, 0.42f, 0.52f,
                  0.72f, 1, kEnd, kEnd}},
    {'V', 0.76f, {0, 0, 0.38f, 1, 0.76f, 0, kEnd, kEnd}},
    {'E', 0.64f, {0.64f, 0, 0, 0, 0, 1, 0.64f, 1, kEnd, 0, 0, 0.5f, 0.5f, 0.5f, kEnd, kEnd}},
    {'L', 0.62f, {0, 0, 0, 1, 0.62f, 1, kEnd, kEnd}},
    {'P', 0.7f, {0, 1, 0, 0, 0.54f, 0, 0.7f, 0.14f, 0.7f, 0.38f, 0.54f, 0.52f, 0, 0.52f, kEnd, kEnd}},
    {'S', 0.7f, {0.7f, 0, 0.14f, 0, 0, 0.14f, 0, 0.36f, 0.14f, 0.5f, 0.56f, 0.5f, 0.7f, 0.64f, 0.7f, 0.86f, 0.56f,
                 1, 0, 1, kEnd, kEnd}},
    {'N', 0.72f, {0, 1, 0, 0, 0.72f, 1, 0.72f, 0, kEnd, kEnd}},
    {'I', 0.0f, {0, 0, 0, 1, kEnd, kEnd}},
    {' ', 0.3f, {kEnd, kEnd}},
};

const Glyph* Find(char c) {
    for (const Glyph& g : kGlyphs)
        if (g.c == c) return &g;
    return nullptr;
}

}  // namespace

float StrokeText::Distance(Vec2 p) const {
    // Stays at 1e30 when there are no segments, so blank text reads as very far away.
    float d = 1e30f;
    for (size_t i = 0; i < a.size(); ++i) d = std::min(d, SegmentDistance(p, a[i], b[i]));
    return d;
}

float TextWidth(const char* text, float h, float gap, float slant) {
    float w = 0;
    int n = 0;
    for (const char* c = text; *c; ++c) {
        const Glyph* g = Find(*c);
        // A character without a glyph adds neither width nor gap; LayOutText skips it too.
        if (!g) continue;
        w += g->width * h;
        ++n;
    }
    // "TV" at h 100, gap 0.2 and slant 0.1 gives 72 + 76 + 20 + 10 = 178.
    return w + float(std::max(0, n - 1)) * gap * h + slant * h;
}

StrokeText LayOutText(const char* text, float x, float y, float h, float gap, float slant) {
    StrokeText t;
    t.left = x;
    t.top = y;
    t.bottom = y + h;
    float pen = x;
    for (const char* c = text; *c; ++c) {
        const Glyph* g = Find(*c);
        if (!g) continue;
        bool open = false;
        Vec2 last{0, 0};
        for (int i = 0; i + 1 < 40; i += 2) {
            if (g->pts[i] < 0) {
                if (g->pts[i + 1] < 0) break;
                open = false;
                continue;
            }
            const float gx = g->pts[i], gy = g->pts[i + 1];
            // The top (gy 0) shifts right by slant * h, the baseline (gy 1) not at all.
            Vec2 p{pen + gx * h + (1.0f - gy) * slant * h, y + gy * h};
            if (open) {
                t.a.push_back(last);
                t.b.push_back(p);
            }
            last = p;
            open = true;
        }
        pen += (g->width + gap) * h;
    }
    t.right = pen - gap * h + slant * h;
    return t;
}
