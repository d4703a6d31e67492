// The game's pictures: neon light on black. Most are drawn additively, so
// their dark parts vanish and their bright parts glow.
#include <cmath>

#include "tools/assets.h"
#include "tools/canvas.h"
#include "tools/stroke_font.h"

namespace {

// A round glow: a bright core and a soft halo.
std::string GlowDot(int size, Rgb core, Rgb halo, float coreRadius) {
    Canvas c(size, size);
    const float mid = size * 0.5f;
    c.AddEach([&](float x, float y) {
        float d = std::hypot(x - mid, y - mid);
        float h = std::exp(-d * d / (mid * mid * 0.25f)) * SmoothStep(mid, mid * 0.8f, d);
        return halo * h + core * Coverage(d - coreRadius);
    });
    return c.Png();
}

std::string Word(int w, int h, const char* text, float capH, Rgb colour) {
    Canvas c(w, h);
    float tw = TextWidth(text, capH, 0.22f, 0.2f);
    StrokeText t = LayOutText(text, (w - tw) * 0.5f, (h - capH) * 0.5f, capH, 0.22f, 0.2f);
    const float half = capH * 0.07f;
    c.AddEach([&](float x, float y) {
        float d = t.Distance({x, y}) - half;
        return colour * (Coverage(d) + 0.6f * std::exp(-std::max(d, 0.0f) / (capH * 0.12f)));
    });
    return c.Png();
}

}  // namespace

std::string MakeCraft() { return GlowDot(60, Hex(0xFFFFFF), Hex(0x00C0FF), 12); }
std::string MakeFlame() { return GlowDot(10, Hex(0xFFFFFF), Hex(0xFF8000), 2); }
std::string MakeHitOverlay() {
    Canvas c(700, 550);
    c.AddEach([&](float x, float y) {
        float e = std::min(std::min(x, 700 - x), std::min(y, 550 - y));
        return Hex(0xFF1010) * std::exp(-e / 40.0f);
    });
    return c.Png();
}
std::string MakeBackground() {
    Canvas c(700, 550);
    c.AddEach([&](float x, float y) {
        bool line = int(x) % 50 == 0 || int(y) % 29 == 0;
        return line ? Hex(0x3050FF) : Rgb{0, 0, 0};
    });
    return c.Png();
}
std::string MakeRingDot() { return GlowDot(10, Hex(0xFFFFFF), Hex(0x40E0FF), 1.5f); }
std::string MakeLaserBall() { return GlowDot(28, Hex(0xFFFFFF), Hex(0x20FF60), 4); }
std::string MakeTitle() { return Word(660, 220, "TORVEL", 110, Hex(0x40E0FF)); }
std::string MakeEnterPrompt() { return Word(320, 50, "PRESS ENTER", 26, Hex(0xFFFFFF)); }
std::string MakeRetire() { return Word(420, 110, "RETIRE", 64, Hex(0xFF3030)); }
std::string MakePit() { return GlowDot(44, Hex(0xFFFFFF), Hex(0x00FFC0), 8); }
std::string MakeDash() { return GlowDot(44, Hex(0xFFFFFF), Hex(0xFF8000), 8); }
std::string MakeGraphPoint() { return GlowDot(10, Hex(0xFFFFFF), Hex(0xFF7000), 2); }
std::string MakeIcon() { return GlowDot(64, Hex(0xFFFFFF), Hex(0x00C0FF), 14); }
