// Fixed arrays, filled in order and emptied at each drawing: no frame
// allocates. Each drawing is filed under the strips of rows it can reach
// (a bound that is never too small: the rasteriser itself keeps to a
// strip's rows), so a strip's walk skips the rest without looking at them.
#include "kit/draw/draw_queue.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kit/draw/bands.h"
#include "kit/draw/font.h"
#include "kit/math/same_math.h"

namespace {

constexpr int kW = Framebuffer::kWidth;
constexpr int kH = Framebuffer::kHeight;
constexpr int kMaxDrawings = 16384;
constexpr int kTextBytes = 64 * 1024;
// Strips of this many rows: enough of them that two threads taking them in
// turn finish together, few enough that a full-screen drawing filed under
// every strip costs little.
constexpr int kStripRows = 32;
constexpr int kStrips = (kH + kStripRows - 1) / kStripRows;
// Less estimated work than this (pixels) is drawn on the calling thread
// alone: the hand-over would cost more than it saves.
constexpr double kMinSharedWork = 100000;
// Rows a turned image can reach beyond its exact extent, for rounding.
constexpr int kRowMargin = 2;
// A drawing's cost beyond its pixels (its setup, its clipping to the
// strip), in pixels, for weighing the strips against each other.
constexpr double kDrawingWork = 100;

enum class Kind : uint8_t { Clear, Image, Turned, Segment, Rect, Text };

// Plain data only: a member with a default value would have the whole
// table written at start-up, and every page of it kept.
struct Blend {
    int mode, param;
    Blend& operator=(BlendState b) {
        mode = b.mode, param = b.param;
        return *this;
    }
    operator BlendState() const { return BlendState{mode, param}; }
};

struct Drawing {
    Kind kind;
    bool transparent, flip, fill;
    Blend blend;
    const Image* image;
    uint32_t colour;
    int i[5];     // image: x, y; segment: x1, y1, x2, y2, thickness; rect: x1, y1, x2, y2; text: x, y, font, offset
    double d[7];  // turned: x, y, cx, cy, sx, sy, angle
};

struct Queue {
    Drawing drawings[kMaxDrawings];
    int count = 0;
    char text[kTextBytes];
    int textUsed = 0;
    uint16_t strip[kStrips][kMaxDrawings];
    int stripCount[kStrips] = {};
    double stripWork[kStrips] = {};  // estimated, in pixels
    uint16_t order[kStrips];         // the strips, the heaviest first
    double work = 0;
    // Some drawing was not filed under its strips (no helper to share
    // with when it was queued): the queue is drawn whole, on this thread.
    bool unfiled = false;
    Framebuffer* target = nullptr;
};

Queue g_queue;

void Draw(Framebuffer& fb, const Drawing& d) {
    switch (d.kind) {
        case Kind::Clear: RasterClear(fb); break;
        case Kind::Image: RasterImage(fb, *d.image, d.blend, d.i[0], d.i[1], d.transparent); break;
        case Kind::Turned:
            RasterImageTransformed(fb, *d.image, d.blend, d.d[0], d.d[1], d.d[2], d.d[3], d.d[4], d.d[5], d.d[6],
                                   d.transparent, d.flip);
            break;
        case Kind::Segment: RasterSegment(fb, d.blend, d.i[0], d.i[1], d.i[2], d.i[3], d.colour, d.i[4]); break;
        case Kind::Rect: RasterRect(fb, d.blend, d.i[0], d.i[1], d.i[2], d.i[3], d.colour, d.fill); break;
        case Kind::Text: FontDrawText(fb, d.blend, d.i[2], d.i[0], d.i[1], d.colour, g_queue.text + d.i[3]); break;
    }
}

struct Job {
    Framebuffer* fb;
};

void DrawAll(Framebuffer& fb) {
    for (int n = 0; n < g_queue.count; ++n) Draw(fb, g_queue.drawings[n]);
}

// One strip's drawings; a call for more than one strip (drawn alone after
// all) draws everything.
void DrawStrip(const void* job, int y0, int y1) {
    Framebuffer& fb = *static_cast<const Job*>(job)->fb;
    if (y1 - y0 > kStripRows || y0 % kStripRows != 0) {
        DrawAll(fb);
        return;
    }
    const int s = y0 / kStripRows;
    for (int n = 0; n < g_queue.stripCount[s]; ++n) Draw(fb, g_queue.drawings[g_queue.strip[s][n]]);
}

// Empties a full queue: drawn where it was last drawn, or forgotten.
[[gnu::noinline]] void MakeRoom() {
    if (g_queue.target) DrawQueued(*g_queue.target);
    else DropQueued();
}

// Takes the next slot, drawing the queue first when it is full.
inline Drawing& Take(int textBytes) {
    if (g_queue.count == kMaxDrawings || g_queue.textUsed + textBytes > kTextBytes) MakeRoom();
    // Every kind sets the fields it reads; only the flags need clearing.
    Drawing& d = g_queue.drawings[g_queue.count];
    d.transparent = d.flip = d.fill = false;
    return d;
}

// 1 / n for a drawing filed under n strips, without a division each.
struct Inverses {
    double of[kStrips + 1];
    constexpr Inverses() : of() {
        for (int n = 1; n <= kStrips; ++n) of[n] = 1.0 / n;
    }
};
constexpr Inverses kInverse;

// Files the drawing just taken under the strips of rows [top, bottom),
// with its estimated work in pixels.
void File(int64_t top, int64_t bottom, double work) {
    const int n = g_queue.count++;
    if (!BandsRunning()) {
        g_queue.unfiled = true;
        return;
    }
    if (top >= bottom || bottom <= 0 || top >= kH) return;  // draws nothing
    const int first = int(std::max<int64_t>(0, top)) / kStripRows;
    const int last = int(std::min<int64_t>(kH, bottom) - 1) / kStripRows;
    work = std::min(work, double(kW) * kH);
    const double share = (work + kDrawingWork) * kInverse.of[last - first + 1];
    for (int s = first; s <= last; ++s) {
        g_queue.strip[s][g_queue.stripCount[s]++] = uint16_t(n);
        g_queue.stripWork[s] += share;
    }
    g_queue.work += work;
}

// The same for rows given in doubles (NaN too draws nothing).
void FileBetween(double top, double bottom, double work) {
    if (!(top < bottom) || bottom <= 0 || top >= kH) top = bottom = 0;
    File(int64_t(std::max(0.0, top)), int64_t(std::ceil(std::min(double(kH), bottom))), work);
}

// Strips in the order to claim them: the heaviest first, ties top down.
void OrderStrips() {
    uint16_t* order = g_queue.order;
    for (int s = 0; s < kStrips; ++s) {
        int at = s;
        for (; at > 0 && g_queue.stripWork[order[at - 1]] < g_queue.stripWork[s]; --at) order[at] = order[at - 1];
        order[at] = uint16_t(s);
    }
}

}  // namespace

void QueueClear() {
    Take(0).kind = Kind::Clear;
    File(0, kH, double(kW) * kH);
}

void QueueImage(const Image& img, BlendState blend, int x, int y, bool transparent) {
    Drawing& d = Take(0);
    d.kind = Kind::Image, d.image = &img, d.blend = blend, d.transparent = transparent;
    d.i[0] = x, d.i[1] = y;
    File(int64_t(y), int64_t(y) + img.height, double(img.width) * img.height);
}

void QueueImageTransformed(const Image& img, BlendState blend, double x, double y, double cx, double cy, double sx,
                           double sy, double angle, bool transparent, bool flip) {
    Drawing& d = Take(0);
    d.kind = Kind::Turned, d.image = &img, d.blend = blend, d.transparent = transparent, d.flip = flip;
    const double v[7] = {x, y, cx, cy, sx, sy, angle};
    std::copy(v, v + 7, d.d);
    // However it is turned or mirrored, the image stays within its farthest
    // corner's distance from the pivot (half a texel out, as it samples).
    const double w = img.width, h = img.height;
    const double reachX = std::max(std::fabs(-0.5 - cx), std::fabs(w + 0.5 - cx));
    const double reachY = std::max(std::fabs(-0.5 - cy), std::fabs(h + 0.5 - cy));
    const double reach = same::Hypot(reachX * std::fabs(sx), reachY * std::fabs(sy)) + kRowMargin;
    FileBetween(y - reach, y + reach, 4 * reach * reach);
}

void QueueSegment(BlendState blend, int x1, int y1, int x2, int y2, uint32_t colour, int thickness) {
    Drawing& d = Take(0);
    d.kind = Kind::Segment, d.blend = blend, d.colour = colour;
    d.i[0] = x1, d.i[1] = y1, d.i[2] = x2, d.i[3] = y2, d.i[4] = thickness;
    int64_t top, bottom;
    SegmentRows(y1, y2, thickness, top, bottom);
    const int64_t length = std::llabs(int64_t(x2) - x1) + std::llabs(int64_t(y2) - y1);
    File(top, bottom, double(length) * std::max(thickness, 1));
}

void QueueRect(BlendState blend, int x1, int y1, int x2, int y2, uint32_t colour, bool fill) {
    Drawing& d = Take(0);
    d.kind = Kind::Rect, d.blend = blend, d.colour = colour, d.fill = fill;
    d.i[0] = x1, d.i[1] = y1, d.i[2] = x2, d.i[3] = y2;
    const double width = std::fabs(double(x2) - x1), height = std::fabs(double(y2) - y1);
    File(int64_t(std::min(y1, y2)), int64_t(std::max(y1, y2)), fill ? width * height : 2 * (width + height));
}

void QueueText(BlendState blend, int font, int x, int y, uint32_t colour, const char* utf8) {
    const int bytes = int(std::strlen(utf8)) + 1;
    if (bytes > kTextBytes) return;
    Drawing& d = Take(bytes);
    int top, bottom;
    FontPrepareText(font, utf8, top, bottom);
    d.kind = Kind::Text, d.blend = blend, d.colour = colour;
    d.i[0] = x, d.i[1] = y, d.i[2] = font, d.i[3] = g_queue.textUsed;
    std::memcpy(g_queue.text + g_queue.textUsed, utf8, size_t(bytes));
    g_queue.textUsed += bytes;
    File(int64_t(y) + top, int64_t(y) + bottom, double(bottom - top) * bytes * (bottom - top));
}

void DrawQueued(Framebuffer& fb) {
    g_queue.target = &fb;
    if (g_queue.count == 0) return;
    FontReadyForThreads();
    if (BandsRunning() && !g_queue.unfiled && g_queue.work >= kMinSharedWork) {
        const Job job{&fb};
        OrderStrips();
        RunBandsInChunks(&job, DrawStrip, 0, kH, kStripRows, g_queue.order);
    } else {
        DrawAll(fb);
    }
    DropQueued();
}

void QueueTarget(Framebuffer* fb) { g_queue.target = fb; }

void DropQueued() {
    g_queue.count = 0;
    g_queue.textUsed = 0;
    g_queue.work = 0;
    g_queue.unfiled = false;
    std::fill(g_queue.stripCount, g_queue.stripCount + kStrips, 0);
    std::fill(g_queue.stripWork, g_queue.stripWork + kStrips, 0.0);
}
