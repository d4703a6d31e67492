// Draws the game's heaviest flight frame into the framebuffer many times
// and prints its median and 99th percentile beside an empty frame (clear
// and a copy out, as presenting does) and a plain memory pass of the same
// size; also the start-up cost of the game's fonts. Times are the drawing
// thread's CPU time, so other work on a busy machine does not count; the
// band helper's share is not in it, but the drawing thread spins while it
// waits for the helper, so the figure is the frame's time on two free
// cores. The work of both threads is printed beside it.
// Usage: torvel_bench_raster [frames] [--save frame.bmp]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "kit/draw/bands.h"
#include "kit/draw/draw_queue.h"
#include "kit/draw/font.h"
#include "kit/kit.h"
#include "kit/draw/raster.h"
#include "kit/files/bmp_file.h"
#include "bench/bench_table.h"

namespace {

struct Clock {
    static double now() { return CpuMillis(); }
};

double MillisSince(double start) { return Clock::now() - start; }

constexpr double kHeaviestMedianGoalMs = 1.5;
constexpr double kHeaviestP99GoalMs = 2.5;
// The median goal in plain memory passes of the frame's size: 1.5 ms on
// the quiet machine where the goals were set, whose pass took 0.084 ms.
// This VM's memory speed drifts by half over a day; the ratio holds.
constexpr double kQuietMemoryPassMs = 0.084;
constexpr double kHeaviestPassesGoal = kHeaviestMedianGoalMs / kQuietMemoryPassMs;

constexpr size_t kCacheFlushBytes = size_t(32) << 20;  // beyond any last-level cache here
constexpr int kColdReps = 200;

constexpr int kTrailSegments = 3000;
constexpr int kBalls = 100;
constexpr int kSpriteSize = 28;

struct Segment {
    int x1, y1, x2, y2;
    uint32_t colour;
};

// A round glowing sprite with soft alpha, like a laser ball.
Image MakeSprite() {
    Image img;
    img.width = img.height = kSpriteSize;
    img.pixels.resize(kSpriteSize * kSpriteSize);
    for (int y = 0; y < kSpriteSize; ++y) {
        for (int x = 0; x < kSpriteSize; ++x) {
            const double dx = x + 0.5 - kSpriteSize / 2.0, dy = y + 0.5 - kSpriteSize / 2.0;
            const double d = std::sqrt(dx * dx + dy * dy) / (kSpriteSize / 2.0);
            const uint32_t a = d >= 1 ? 0 : uint32_t(255 * (1 - d * d));
            const uint32_t r = x < kSpriteSize / 2 ? 255 : 60;  // an asymmetric mark to see turns
            img.pixels[y * kSpriteSize + x] = a << 24 | r << 16 | 160u << 8 | 255u;
        }
    }
    PrepareImage(img);
    return img;
}

// A screen-sized picture: a stripe pattern with opaque alpha.
Image MakeBackdrop(int seed) {
    Image img;
    img.width = Framebuffer::kWidth;
    img.height = Framebuffer::kHeight;
    img.pixels.resize(size_t(img.width) * img.height);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const uint32_t v = uint32_t((x * 3 + y * (seed + 1)) & 63);
            img.pixels[size_t(y) * img.width + x] = 0xFF000000u | v << 16 | (v / 2) << 8 | uint32_t(seed * 40);
        }
    PrepareImage(img);  // as loading a picture does
    return img;
}

// Trails of 100 balls, 30 moves each, wandering over the screen.
void MakeTrails(Segment* out) {
    uint32_t state = 12345;
    auto next = [&] { return state = state * 1664525u + 1013904223u; };
    int n = 0;
    for (int b = 0; b < kBalls && n < kTrailSegments; ++b) {
        double x = next() % 700, y = next() % 550, heading = (next() % 628) / 100.0;
        for (int i = 0; i < kTrailSegments / kBalls && n < kTrailSegments; ++i) {
            heading += ((next() % 100) - 50) / 200.0;
            const double nx = x + std::cos(heading) * 12, ny = y + std::sin(heading) * 12;
            const int age = i * 2;
            out[n++] = {int(x), int(y), int(nx), int(ny), MakeColor(0, 255 - 4 * age, 30 - 4 * age)};
            x = nx, y = ny;
        }
    }
}

struct Scene {
    Image sprite = MakeSprite();
    Image back = MakeBackdrop(1), flash = MakeBackdrop(3);
    Segment trails[kTrailSegments];
    int hudFont, modeFont, markFont, countFont;
};

// Queued and then drawn, as the kit draws a frame.
void DrawFrame(Framebuffer& fb, Scene& s, int frame) {
    QueueClear();
    const BlendState add{BLEND_ADD, 200}, alpha{BLEND_ALPHA, 255};
    QueueImage(s.back, add, 0, frame % 550, true);
    QueueImage(s.back, add, 0, frame % 550 - 551, true);
    QueueSegment(alpha, 0, 300, 570, 300, MakeColor(255, 0, 0), 3);
    QueueSegment(alpha, 0, 300, 570, 300, MakeColor(255, 0, 150), 2);
    QueueSegment(alpha, 0, 300, 570, 300, MakeColor(255, 0, 255), 1);
    for (const Segment& t : s.trails) QueueSegment(add, t.x1, t.y1, t.x2, t.y2, t.colour, 3);
    for (const Segment& t : s.trails) QueueSegment(add, t.x1, t.y1, t.x2, t.y2, t.colour | 0x00FF00, 1);
    for (int b = 0; b < kBalls; ++b) {
        const double x = (b * 97) % 700, y = (b * 53) % 550, angle = b * 0.7 + frame * 0.05;
        QueueImageTransformed(s.sprite, alpha, x, y, kSpriteSize / 2.0, kSpriteSize / 2.0, 1, 1, angle, true, false);
    }
    QueueImage(s.flash, BlendState{BLEND_ADD, 60}, 0, 0, true);
    QueueRect(BlendState{BLEND_ADD, 120}, 0, 175, 700, 375, MakeColor(100, 100, 100), true);
    QueueRect(alpha, 5, 5, 695, 45, MakeColor(100, 100, 100), false);
    const char* lines[] = {
        "ダメージ：07 : スピード：309.66km/h 飛行距離：1234.56m DIF：Lv.3",
        "最高最終距離：4321.00m",
        "最高最終距離まであと：3086.44m",
        "記録更新中!! +12.34m",
        "不動回避戦略と判断されたため速度制限",
    };
    for (int i = 0; i < 10; ++i)
        QueueText(alpha, s.hudFont, 6, 60 + 22 * i, MakeColor(255, 255, 255), lines[i % 5]);
    QueueText(alpha, s.modeFont, 6, 530, MakeColor(100, 255, 100), "ROLL PLAY MODE  MD:100  12回目");
    QueueText(alpha, s.markFont, 200, 175, MakeColor(255, 125, 0), "<IMMOVABLE EVASION STRATEGY>");
    QueueText(alpha, s.countFont, 341, 259, MakeColor(255, 255, 255), "3");
    DrawQueued(fb);
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 1000;
    const char* savePath = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--save") == 0 && i + 1 < argc) savePath = argv[++i];
        else frames = std::max(1, std::atoi(argv[i]));
    }

    // The shell's font table, created and warmed as a drawing start-up does.
    struct FontRow {
        const char* face;
        int size, thickness, type;
    };
    const FontRow table[] = {
        {"Meiryo UI", 16, 1, FONT_EDGE},         {"AR P丸ゴシック体M", 16, 1, FONT_EDGE},
        {"consolas", 16, 1, FONT_EDGE},          {"Impact", 32, 5, FONT_PLAIN},
        {"Impact", 50, 10, FONT_PLAIN},          {"Meiryo UI", 18, 1, FONT_PLAIN},
        {"AR P丸ゴシック体M", 32, 10, FONT_EDGE}, {"consolas", 32, 10, FONT_PLAIN},
        {"AR P丸ゴシック体M", 16, 5, FONT_EDGE},  {"consolas", 12, 5, FONT_PLAIN},
        {"AR P丸ゴシック体M", 16, 3, FONT_EDGE},  {"AR P丸ゴシック体M", 16, 3, FONT_EDGE},
    };
    int handles[12];
    auto start = Clock::now();
    const int defaultFont = FontCreate("", 16, 1, FONT_PLAIN);
    for (int i = 0; i < 12; ++i) handles[i] = FontCreate(table[i].face, table[i].size, table[i].thickness, table[i].type);
    const double createMs = MillisSince(start);
    start = Clock::now();
    FontWarmAll();
    const double warmMs = MillisSince(start);
    // Once the process knows the faces, a restarted kit pays only this:
    FontShutdown();
    start = Clock::now();
    FontCreate("", 16, 1, FONT_PLAIN);
    for (int i = 0; i < 12; ++i) handles[i] = FontCreate(table[i].face, table[i].size, table[i].thickness, table[i].type);
    FontWarmAll();
    const double rewarmMs = MillisSince(start);
    (void)defaultFont;
    std::printf("raster (thread CPU time)\n");
    BenchInfo("fonts: create 13", createMs, "ms");
    BenchInfo("fonts: first warm (fontconfig, faces, atlases)", warmMs, "ms");
    BenchInfo("fonts: restart with atlases", rewarmMs, "ms");

    BandsStart();  // as the kit does
    auto fb = std::make_unique<Framebuffer>();
    auto scene = std::make_unique<Scene>();
    MakeTrails(scene->trails);
    scene->hudFont = handles[0];
    scene->modeFont = handles[10];
    scene->markFont = handles[2];
    scene->countFont = handles[3];

    DrawFrame(*fb, *scene, 0);  // warm caches
    std::vector<double> times(size_t(frames), 0.0), work(size_t(frames), 0.0), empty(size_t(frames), 0.0),
        memory(size_t(frames), 0.0);
    auto shown = std::make_unique<Framebuffer>();
    for (int f = 0; f < frames; ++f) {
        start = Clock::now();
        const double processStart = ProcessCpuMillis();
        DrawFrame(*fb, *scene, f);
        times[size_t(f)] = MillisSince(start);
        work[size_t(f)] = ProcessCpuMillis() - processStart;
        // The empty frame: the clear and the copy into the shown picture.
        start = Clock::now();
        RasterClear(*fb);
        std::memcpy(shown->pixels, fb->pixels, sizeof fb->pixels);
        empty[size_t(f)] = MillisSince(start);
        start = Clock::now();
        std::memcpy(fb->pixels, shown->pixels, sizeof fb->pixels);
        memory[size_t(f)] = MillisSince(start);
    }
    const double memoryMs = Quantile(memory, 0.5);
    BenchRow("heaviest frame, median", Quantile(times, 0.5), "ms", kHeaviestMedianGoalMs, Goal::AtMost);
    BenchRow("heaviest frame, 99th percentile", Quantile(times, 0.99), "ms", kHeaviestP99GoalMs, Goal::AtMost);
    BenchInfo("heaviest frame, CPU of both threads, median", Quantile(work, 0.5), "ms");
    BenchInfo("empty frame (clear, copy out), median", Quantile(empty, 0.5), "ms");
    BenchInfo("plain memory pass 700x550x4, median", memoryMs, "ms");
    BenchRow("heaviest frame / memory pass", Quantile(times, 0.5) / memoryMs, "x", kHeaviestPassesGoal, Goal::AtMost);

    // The parts on their own, for finding where the time goes.
    auto part = [&](const char* name, auto draw) {
        const int reps = 50;
        start = Clock::now();
        for (int r = 0; r < reps; ++r) draw();
        BenchInfo(name, MillisSince(start) / reps, "ms");
    };
    Framebuffer& fbr = *fb;
    Scene& s = *scene;
    part("3000 segments thickness 3, add", [&] {
        for (const Segment& t : s.trails) RasterSegment(fbr, {BLEND_ADD, 255}, t.x1, t.y1, t.x2, t.y2, t.colour, 3);
    });
    part("3000 segments thickness 1, add", [&] {
        for (const Segment& t : s.trails) RasterSegment(fbr, {BLEND_ADD, 255}, t.x1, t.y1, t.x2, t.y2, t.colour, 1);
    });
    part("100 turned 28 px sprites, alpha", [&] {
        for (int b = 0; b < kBalls; ++b)
            RasterImageTransformed(fbr, s.sprite, {BLEND_ALPHA, 255}, (b * 97) % 700, (b * 53) % 550, 14, 14, 1, 1,
                                   b * 0.7, true, false);
    });
    part("700x550 image, add", [&] { RasterImage(fbr, s.back, {BLEND_ADD, 200}, 0, 0, true); });
    part("700x550 rect, alpha", [&] { RasterRect(fbr, {BLEND_ALPHA, 155}, 0, 0, 700, 550, 0, true); });
    part("12 text lines, edged", [&] {
        for (int i = 0; i < 12; ++i)
            FontDrawText(fbr, {BLEND_ALPHA, 255}, s.hudFont, 6, 60 + 22 * i, 0xFFFFFF,
                         "ダメージ：07 : スピード：309.66km/h 飛行距離：1234.56m DIF：Lv.3");
    });
    // The window game sleeps between frames and finds its caches cold: the
    // mode select's text (its mode lines and record lines in their fonts)
    // with the caches flushed (a large buffer written) before each
    // repetition, the flush not timed.
    {
        const auto modeSelectText = [&] {
            for (int i = 0; i < 6; ++i) {
                FontDrawText(fbr, {BLEND_ALPHA, 255}, handles[6], 40, 100 + 70 * i, 0x00FFFF,
                             "DIF Lv.3 MD:100 : 最高:1234.56m");
                FontDrawText(fbr, {BLEND_ALPHA, 255}, handles[8], 60, 136 + 70 * i, 0xFFFFFF,
                             "最高記録：2026/12/16 09:23:16 12回目 　34回プレイ");
            }
        };
        std::vector<uint8_t> flush(kCacheFlushBytes);
        std::vector<double> cold(size_t(kColdReps), 0.0);
        for (int r = 0; r < kColdReps; ++r) {
            std::memset(flush.data(), r, flush.size());
            start = Clock::now();
            modeSelectText();
            cold[size_t(r)] = MillisSince(start);
        }
        BenchInfo("12 mode select text lines, cold caches, median", Quantile(cold, 0.5), "ms");
    }

    if (savePath) {
        DrawFrame(*fb, *scene, 0);
        int y = 380;
        for (int i = 0; i < 12; ++i) {
            if (i == 3 || i == 4 || i == 6 || i == 7) continue;
            FontDrawText(*fb, {BLEND_ALPHA, 255}, handles[i], 360, y, 0xFFFF80, "Lv.3 GO 最高:12.5m ↑↓・・・");
            y += FontLineHeight(handles[i]) + 2;
        }
        FontDrawText(*fb, {BLEND_ALPHA, 255}, handles[4], 400, 180, 0xFFFFFF, "Lv.10");
        FontDrawText(*fb, {BLEND_ALPHA, 255}, handles[6], 20, 400, 0xFF8080, "RollPlay MD:100");
        FontDrawText(*fb, {BLEND_ALPHA, 255}, handles[7], 20, 440, 0xFFFFFF, "MODE SELECT");
        std::printf("saved %s: %s\n", savePath, SaveBmp(*fb, 0, 0, 700, 550, savePath) ? "ok" : "failed");
    }
    FontShutdown();
    return 0;
}
