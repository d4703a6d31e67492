// The game's pictures: neon light on black. Most are drawn additively, so
// their dark parts vanish and their bright parts glow.
#include <algorithm>
#include <cmath>

#include "tools/assets.h"
#include "tools/canvas.h"
#include "tools/stroke_font.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kScreenW = 700;
constexpr int kScreenH = 550;
// The background is drawn in copies this far apart, so its pattern repeats
// with this period (one row more than the picture).
constexpr int kBackgroundPeriod = kScreenH + 1;

const Rgb kWhite = Hex(0xFFFFFF);
const Rgb kCyan = Hex(0x38E8FF);
const Rgb kBlue = Hex(0x2A6CFF);
const Rgb kMagenta = Hex(0xE040FF);
const Rgb kOrange = Hex(0xFF7A10);
const Rgb kRed = Hex(0xFF2418);
const Rgb kGreen = Hex(0x30FF70);

float Glow(float d, float radius) { return d <= 0.0f ? 1.0f : std::exp(-d / radius); }

// Composites a shape (signed distance sdf) coloured by paint over the canvas.
template <class Sdf, class Paint>
void Fill(Canvas& c, Sdf sdf, Paint paint) {
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            Vec2 p{x + 0.5f, y + 0.5f};
            float a = Coverage(sdf(p));
            if (a > 0.0f) c.Over(x, y, paint(p), a);
        }
}

// ---- The craft ---------------------------------------------------------

struct Poly {
    Vec2 pts[10];
    int n;
    float Distance(Vec2 p) const { return PolygonDistance(p, pts, n); }
};

Poly Mirror(const Poly& in) {
    Poly out = in;
    for (int i = 0; i < in.n; ++i) out.pts[i] = {60.0f - in.pts[in.n - 1 - i].x, in.pts[in.n - 1 - i].y};
    return out;
}

// In the craft's own 60 x 60 frame, nose up, centred on (30, 30).
const Poly kFuselage{{{30, 2.5f}, {33.6f, 12}, {35.8f, 26}, {36.4f, 44}, {34.6f, 54}, {25.4f, 54}, {23.6f, 44},
                      {24.2f, 26}, {26.4f, 12}},
                     9};
const Poly kWingL{{{25.5f, 21}, {4.5f, 43.5f}, {4, 47.5f}, {8, 49}, {24.5f, 44.5f}}, 5};
const Poly kFinL{{{25, 43}, {17.5f, 53.5f}, {19, 56.5f}, {26.5f, 51.5f}}, 4};
const Poly kWingR = Mirror(kWingL);
const Poly kFinR = Mirror(kFinL);

float CraftDistance(Vec2 p) {
    float d = kFuselage.Distance(p);
    d = std::min({d, kWingL.Distance(p), kWingR.Distance(p), kFinL.Distance(p), kFinR.Distance(p)});
    return d;
}

// Draws the craft with its centre at (cx, cy), scaled by s.
void DrawCraft(Canvas& c, float cx, float cy, float s) {
    auto local = [&](Vec2 p) { return Vec2{(p.x - cx) / s + 30.0f, (p.y - cy) / s + 30.0f}; };
    auto dist = [&](const Poly& poly) { return [&, poly](Vec2 p) { return poly.Distance(local(p)) * s; }; };

    // A thin cyan halo, so the dark hull stands out from the black.
    c.AddEach([&](float x, float y) {
        float d = CraftDistance(local({x, y})) * s;
        return d > 0.0f ? kCyan * (0.45f * std::exp(-d / 1.6f)) : Rgb{0, 0, 0};
    });

    // Wings and fins: dark blue armour, lighter towards the leading edge,
    // with a neon leading edge and magenta tip lights.
    auto wingPaint = [&](Vec2 p) {
        Vec2 q = local(p);
        float side = q.x < 30.0f ? 1.0f : -1.0f;
        Vec2 lead0{30.0f - side * 4.5f, 21}, lead1{30.0f - side * 25.5f, 43.5f};
        float e = SegmentDistance(q, lead0, lead1);
        Rgb base = Mix(Hex(0x1B2F66), Hex(0x3B5FB0), Clamp01(1.0f - e / 9.0f));
        base = Mix(base, kCyan, Clamp01(1.3f - e));
        float tip = std::hypot(q.x - (30.0f - side * 24.5f), q.y - 46.5f);
        return Mix(base, kMagenta, Clamp01(2.6f - tip));
    };
    for (const Poly* wing : {&kWingL, &kWingR, &kFinL, &kFinR}) Fill(c, dist(*wing), wingPaint);

    // Panel lines across the wings.
    c.AddEach([&](float x, float y) {
        Vec2 q = local({x, y});
        float inWing = Coverage(std::min(kWingL.Distance(q), kWingR.Distance(q)) + 1.0f);
        float ax = std::fabs(q.x - 30.0f);
        float line = Coverage(SegmentDistance({ax, q.y}, {8, 45.5f}, {17, 35}) - 0.35f);
        return kBlue * (0.5f * line * inWing);
    });

    // Fuselage: a bright steel body shaded like a cylinder.
    Fill(c, dist(kFuselage), [&](Vec2 p) {
        Vec2 q = local(p);
        float across = Clamp01(std::fabs(q.x - 29.2f) / 6.5f);
        Rgb steel = Mix(Hex(0xF2F8FF), Hex(0x50607E), across * across);
        return Mix(steel, Hex(0x8FA8D8), Clamp01((q.y - 40.0f) / 16.0f) * 0.6f);
    });

    // Cockpit canopy: a glowing teal bubble with a highlight.
    Fill(c, [&](Vec2 p) {
            Vec2 q = local(p);
            float dx = (q.x - 30.0f) / 3.1f, dy = (q.y - 20.0f) / 7.0f;
            return (std::sqrt(dx * dx + dy * dy) - 1.0f) * 3.1f * s;
        },
        [&](Vec2 p) {
            Vec2 q = local(p);
            float t = Clamp01((q.y - 13.0f) / 14.0f);
            Rgb glass = Mix(Hex(0xB8FFFF), Hex(0x0B4C78), t);
            float glint = std::exp(-((q.x - 28.9f) * (q.x - 28.9f) * 2.0f + (q.y - 16.5f) * (q.y - 16.5f) * 0.5f));
            return Mix(glass, kWhite, Clamp01(glint));
        });

    // Engine nozzle glowing at the tail, where the flame joins.
    c.AddEach([&](float x, float y) {
        Vec2 q = local({x, y});
        float d = std::hypot((q.x - 30.0f) * 0.8f, q.y - 54.0f);
        return Mix(kOrange, Hex(0xFFE0A0), Clamp01(1.5f - d)) * (std::exp(-d / 1.8f) * 0.9f);
    });
}

// ---- Shared shapes -----------------------------------------------------

// A round glow: a white-hot core and a coloured halo.
void GlowBall(Canvas& c, Vec2 centre, float coreRadius, float haloRadius, Rgb halo) {
    c.AddEach([&](float x, float y) {
        float d = std::hypot(x - centre.x, y - centre.y);
        float core = Coverage(d - coreRadius);
        float ring = std::exp(-std::max(0.0f, d - coreRadius) / haloRadius);
        // Fade the halo to nothing at the picture's edge.
        float edge = SmoothStep(0.0f, 3.0f, std::min({x, y, c.width() - x, c.height() - y}));
        return (Mix(halo, kWhite, core) * std::max(core, ring)) * edge;
    });
}

// Neon strokes: a near-white core that fades into the colour and its glow.
template <class Dist>
void NeonStrokes(Canvas& c, Dist dist, float halfWidth, float glowRadius, Rgb colour, float glowStrength) {
    c.AddEach([&](float x, float y) {
        float d = dist(Vec2{x, y}) - halfWidth;
        float core = Coverage(d);
        float hot = Coverage(d + halfWidth * 0.55f);
        return Mix(colour, kWhite, hot * 0.75f) * core + colour * (glowStrength * Glow(std::max(d, 0.0f), glowRadius) * (1.0f - core));
    });
}

StrokeText CentredText(const Canvas& c, const char* text, float capH, float gap, float slant, float dy = 0) {
    float w = TextWidth(text, capH, gap, slant);
    return LayOutText(text, (c.width() - w) * 0.5f, (c.height() - capH) * 0.5f + dy, capH, gap, slant);
}

// A horizontal neon rule from x0 to x1 at y that fades out towards both ends.
void Rule(Canvas& c, float x0, float x1, float y, float halfWidth, Rgb colour, float strength) {
    c.AddEach([&](float x, float py) {
        float d = SegmentDistance({x, py}, {x0, y}, {x1, y}) - halfWidth;
        float along = Clamp01((x - x0) / (x1 - x0));
        float taper = std::sin(along * kPi);
        return colour * (strength * taper * (Coverage(d) + 0.5f * Glow(std::max(d, 0.0f), 2.5f)));
    });
}

}  // namespace

// ---- Pictures ------------------------------------------------------------

std::string MakeCraft() {
    Canvas c(60, 60);
    DrawCraft(c, 30, 30, 1.0f);
    return c.Png();
}

// The exhaust: its point (5, 10) is where it leaves the nozzle; the flame
// hangs below it and a little glow rises above it.
std::string MakeFlame() {
    Canvas c(10, 48);
    const float topY = 10.0f, length = 36.0f;
    c.AddEach([&](float x, float y) {
        float dx = x - 5.0f;
        if (y < topY) {
            float d = std::hypot(dx * 1.3f, (topY - y) * 0.9f);
            return Mix(kOrange, Hex(0xFFF0C0), Clamp01(1.0f - d / 3.0f)) * (std::exp(-d / 2.2f) * 0.9f);
        }
        float t = (y - topY) / length;
        float half = 4.6f * std::pow(std::max(0.0f, 1.0f - t), 0.75f) + 0.01f;
        float across = std::exp(-dx * dx / (half * half) * 1.6f);
        Rgb col = t < 0.25f ? Mix(Hex(0xFFFFF0), Hex(0xFFD050), t / 0.25f)
                  : t < 0.6f ? Mix(Hex(0xFFD050), kOrange, (t - 0.25f) / 0.35f)
                             : Mix(kOrange, Hex(0xB01020), (t - 0.6f) / 0.4f);
        float fall = Clamp01(1.0f - t) * (1.0f - 0.3f * t);
        return col * (across * fall * 1.7f);
    });
    return c.Png();
}

// Red light bleeding in from the screen's edges, with a few torn scan lines.
std::string MakeHitOverlay() {
    Canvas c(kScreenW, kScreenH);
    Rng rng(0x51A5u);
    float tear[kScreenH] = {};
    for (int i = 0; i < 26; ++i) {
        int row = int(rng.Next() % kScreenH), rows = 1 + int(rng.Next() % 3);
        float strength = 0.1f + 0.25f * rng.Unit();
        for (int r = row; r < row + rows && r < kScreenH; ++r) tear[r] = strength;
    }
    c.AddEach([&](float x, float y) {
        float ex = std::min(x, kScreenW - x), ey = std::min(y, kScreenH - y);
        float gx = std::exp(-ex / 50.0f), gy = std::exp(-ey / 50.0f);
        float edge = gx + gy - gx * gy;
        float scan = (int(y) % 3 == 0) ? 0.75f : 1.0f;
        Rgb col = Mix(kRed, Hex(0xFF7030), Clamp01(1.0f - std::min(ex, ey) / 12.0f) * 0.5f);
        return col * (edge * scan) + kRed * (tear[int(y)] * (0.35f + 0.65f * edge));
    });
    return c.Png();
}

// A speed field: lane lines, streaks and stars. Everything wraps with the
// period the game tiles it at, so the copies join without a seam.
std::string MakeBackground() {
    Canvas c(kScreenW, kScreenH);
    auto wrapRow = [](int y) { return ((y % kBackgroundPeriod) + kBackgroundPeriod) % kBackgroundPeriod; };
    // Lane lines, one brighter in the middle of every three.
    for (int lane = 0; lane < 10; ++lane) {
        int x = 35 + lane * 70;
        float k = lane % 3 == 1 ? 0.5f : 0.3f;
        for (int y = 0; y < kScreenH; ++y) {
            c.AddLight(x, y, Hex(0x2848C0) * k);
            c.AddLight(x - 1, y, Hex(0x2848C0) * (k * 0.25f));
            c.AddLight(x + 1, y, Hex(0x2848C0) * (k * 0.25f));
        }
    }
    Rng rng(0x7EA51u);
    const Rgb streakColours[3] = {kCyan, Hex(0x5A7CFF), Hex(0xB060FF)};
    // Streaks: brightest at their lower end, the end that leads as they fall.
    for (int i = 0; i < 64; ++i) {
        int x = 4 + int(rng.Next() % (kScreenW - 8));
        int y0 = int(rng.Next() % kBackgroundPeriod);
        int len = 20 + int(rng.Next() % 130);
        float k = 0.35f + 0.65f * rng.Unit();
        Rgb col = streakColours[rng.Next() % 3];
        for (int j = 0; j < len; ++j) {
            float t = float(j) / float(len - 1);
            float b = k * t * t;
            int row = wrapRow(y0 + j);
            c.AddLight(x, row, Mix(col, kWhite, t * t * 0.5f) * b);
            c.AddLight(x - 1, row, col * (b * 0.2f));
            c.AddLight(x + 1, row, col * (b * 0.2f));
        }
    }
    // Stars: single points, a few with a little cross.
    for (int i = 0; i < 170; ++i) {
        int x = int(rng.Next() % kScreenW);
        int y = int(rng.Next() % kBackgroundPeriod);
        float k = 0.25f + 0.75f * rng.Unit() * rng.Unit();
        Rgb col = Mix(kWhite, streakColours[rng.Next() % 3], 0.5f * rng.Unit());
        c.AddLight(x, y, col * k);
        if (k > 0.6f) {
            for (int d : {-1, 1}) {
                c.AddLight(x + d, y, col * (k * 0.35f));
                c.AddLight(x, wrapRow(y + d), col * (k * 0.35f));
            }
        }
    }
    return c.Png();
}

// The countdown and speed-limit rings are built of these: a short glowing
// dash lying along the ring (the game turns it to its place).
std::string MakeRingDot() {
    Canvas c(12, 12);
    c.AddEach([&](float x, float y) {
        float d = SegmentDistance({x, y}, {3.0f, 6}, {9.0f, 6});
        return Mix(kCyan, kWhite, Coverage(d - 1.0f)) * std::max(Coverage(d - 1.6f), 0.8f * std::exp(-d / 1.3f));
    });
    c.FadeBorder(1.5f);
    return c.Png();
}

// A green laser ball with a small four-pointed flare.
std::string MakeLaserBall() {
    Canvas c(32, 32);
    GlowBall(c, {16, 16}, 4.8f, 3.6f, kGreen);
    c.AddEach([&](float x, float y) {
        float dx = std::fabs(x - 16), dy = std::fabs(y - 16);
        float flare = std::exp(-dy * dy * 1.2f) * std::exp(-dx / 4.5f) + std::exp(-dx * dx * 1.2f) * std::exp(-dy / 4.5f);
        float edge = SmoothStep(0.0f, 3.0f, std::min({x, y, 32 - x, 32 - y}));
        return Mix(kGreen, kWhite, 0.4f) * (0.55f * flare * edge);
    });
    return c.Png();
}

// The logo: slanted chrome-and-neon capitals with an underline.
std::string MakeTitle() {
    Canvas c(660, 230);
    const float capH = 118.0f, half = 9.5f;
    StrokeText t = CentredText(c, "TORVEL", capH, 0.2f, 0.18f, -6.0f);
    auto dist = [&](Vec2 p) { return t.Distance(p); };
    // Outer glow first, then the letters over it.
    c.AddEach([&](float x, float y) {
        float d = dist({x, y}) - half;
        return d > 0.0f ? Mix(kBlue, kMagenta, Clamp01((y - t.top) / capH)) * (0.8f * std::exp(-d / 9.0f)) : Rgb{0, 0, 0};
    });
    Fill(c, [&](Vec2 p) { return dist(p) - half; },
        [&](Vec2 p) {
            float v = Clamp01((p.y - t.top + half) / (capH + 2 * half));
            // Chrome: sky above the horizon line, a dark cut, warm ground below.
            Rgb col = v < 0.48f ? Mix(kWhite, Hex(0x7FF4FF), v / 0.48f)
                      : v < 0.53f ? Hex(0x1848B8)
                                  : Mix(Hex(0x3A8CFF), kMagenta, (v - 0.53f) / 0.47f);
            float rim = Clamp01(1.0f - (half - dist(p)) / 2.2f);
            return Mix(col, kWhite, rim * 0.55f);
        });
    const float underY = t.bottom + 20.0f;
    Rule(c, 30, c.width() - 30.0f, underY, 1.4f, kMagenta, 1.0f);
    Rule(c, 120, c.width() - 120.0f, underY + 7, 0.8f, kCyan, 0.8f);
    c.FadeBorder(6.0f);
    return c.Png();
}

std::string MakeEnterPrompt() {
    Canvas c(390, 54);
    const float capH = 24.0f;
    StrokeText t = CentredText(c, "PRESS ENTER", capH, 0.34f, 0.12f);
    NeonStrokes(c, [&](Vec2 p) { return t.Distance(p); }, 1.7f, 3.5f, kCyan, 0.8f);
    // Arrow heads pointing at the words from both sides.
    const float my = c.height() * 0.5f;
    for (float side : {-1.0f, 1.0f}) {
        float tip = side < 0 ? t.left - 14.0f : t.right + 10.0f;
        Vec2 p0{tip + side * 10.0f, my - 7}, p1{tip, my}, p2{tip + side * 10.0f, my + 7};
        NeonStrokes(c, [&](Vec2 p) { return std::min(SegmentDistance(p, p0, p1), SegmentDistance(p, p1, p2)); },
                    1.5f, 3.0f, kMagenta, 0.7f);
    }
    c.FadeBorder(3.0f);
    return c.Png();
}

// The retire banner: red neon capitals between two rules, on a dim band.
std::string MakeRetire() {
    Canvas c(480, 130);
    const float capH = 64.0f;
    c.AddEach([&](float x, float y) {
        float across = std::sin(Clamp01(x / c.width()) * kPi);
        float band = SmoothStep(14.0f, 22.0f, y) * SmoothStep(c.height() - 14.0f, c.height() - 22.0f, y);
        return Hex(0x701018) * (0.55f * band * across * across);
    });
    StrokeText t = CentredText(c, "RETIRE", capH, 0.24f, 0.16f);
    NeonStrokes(c, [&](Vec2 p) { return t.Distance(p); }, 5.0f, 6.0f, kRed, 0.9f);
    Rule(c, 0, float(c.width()), 12.0f, 1.3f, Hex(0xFF6040), 1.0f);
    Rule(c, 0, float(c.width()), c.height() - 12.0f, 1.3f, Hex(0xFF6040), 1.0f);
    c.FadeBorder(4.0f);
    return c.Png();
}

// The pit repairs: a green ring around a white-hot cross.
std::string MakePit() {
    Canvas c(46, 46);
    const Vec2 m{23, 23};
    NeonStrokes(c, [&](Vec2 p) { return std::fabs(std::hypot(p.x - m.x, p.y - m.y) - 17.0f); }, 1.6f, 2.8f, kGreen, 0.8f);
    c.AddEach([&](float x, float y) {
        float d = std::hypot(x - m.x, y - m.y);
        return Hex(0x0C5A2A) * (0.8f * Coverage(d - 15.0f));
    });
    NeonStrokes(c,
                [&](Vec2 p) {
                    return std::min(SegmentDistance(p, {m.x - 8, m.y}, {m.x + 8, m.y}),
                                    SegmentDistance(p, {m.x, m.y - 8}, {m.x, m.y + 8}));
                },
                3.0f, 3.0f, Hex(0x80FFB0), 0.7f);
    c.FadeBorder(4.0f);
    return c.Png();
}

// The dash boosts: an orange diamond around two chevrons pointing ahead.
std::string MakeDash() {
    Canvas c(46, 46);
    const Vec2 m{23, 23};
    const float r = 19.0f;
    const Vec2 diamond[4] = {{m.x, m.y - r}, {m.x + r, m.y}, {m.x, m.y + r}, {m.x - r, m.y}};
    NeonStrokes(c, [&](Vec2 p) { return std::fabs(PolygonDistance(p, diamond, 4)); }, 1.5f, 2.8f, kOrange, 0.8f);
    c.AddEach([&](float x, float y) {
        return Hex(0x5A2A00) * (0.8f * Coverage(PolygonDistance({x, y}, diamond, 4) + 2.5f));
    });
    NeonStrokes(c,
                [&](Vec2 p) {
                    float d = 1e9f;
                    for (float oy : {-4.0f, 5.0f}) {
                        Vec2 a{m.x - 8, m.y + oy + 4}, b{m.x, m.y + oy - 4}, e{m.x + 8, m.y + oy + 4};
                        d = std::min({d, SegmentDistance(p, a, b), SegmentDistance(p, b, e)});
                    }
                    return d;
                },
                2.2f, 2.6f, Hex(0xFFD060), 0.7f);
    c.FadeBorder(4.0f);
    return c.Png();
}

// A point of the distance graph: a small orange ring with a hot centre.
std::string MakeGraphPoint() {
    Canvas c(11, 11);
    c.AddEach([&](float x, float y) {
        float d = std::hypot(x - 5.5f, y - 5.5f);
        float ring = Coverage(std::fabs(d - 3.6f) - 0.7f);
        float dot = Coverage(d - 1.3f);
        return Mix(kOrange, Hex(0xFFD8A0), 0.3f) * ring + kWhite * dot + kOrange * (0.3f * std::exp(-d / 2.0f));
    });
    return c.Png();
}

// The window icon: the craft on a dark tile with a neon border.
std::string MakeIcon() { return MakeIconOfSize(kIconDesignSize); }

// The icon drawn at any size: every length of the 64-pixel design scaled,
// so the desktop's icons are the window's icon, only sharper or smaller.
std::string MakeIconOfSize(int size) {
    const float k = float(size) / float(kIconDesignSize);
    Canvas c(size, size);
    auto tile = [&](Vec2 p) {
        float qx = std::max(std::fabs(p.x - 32.0f * k) - 20.0f * k, 0.0f),
              qy = std::max(std::fabs(p.y - 32.0f * k) - 20.0f * k, 0.0f);
        return std::hypot(qx, qy) - 10.0f * k;
    };
    Fill(c, tile, [&](Vec2 p) { return Mix(Hex(0x10183A), Hex(0x04060F), Clamp01(p.y / (64.0f * k))); });
    c.AddEach([&](float x, float y) {
        float d = std::fabs(tile({x, y}) + 1.5f * k);
        return kCyan * (0.9f * Coverage(d - 0.7f * k));
    });
    DrawCraft(c, 32 * k, 30 * k, 0.82f * k);
    return c.Png();
}
