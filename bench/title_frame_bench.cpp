// The title frame's parts as the window game meets them: between two
// frames it sleeps while the X server and everyone else evict its caches,
// so the same drawing costs several times what a hot loop shows. Each
// frame of the cold run walks a buffer bigger than the private caches and
// flushes the frame's own buffers out of every level first; the paced run
// rests 15 ms before each frame instead, as the game does; then the hot
// run. Each times the clear, the two visible copies of the scrolling
// backdrop, the title picture and the copy into a window-surface-sized
// buffer (thread CPU; one thread, no band helper).
// Usage (from a folder with the game's data/): torvel_bench_title_frame [frames]
#include <emmintrin.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "bench/bench_table.h"
#include "kit/draw/raster.h"
#include "kit/files/png_file.h"

namespace {

constexpr int kW = Framebuffer::kWidth, kH = Framebuffer::kHeight;
constexpr int kDefaultFrames = 300;
// Bigger than the second-level cache of any machine this runs on.
constexpr size_t kEvictBytes = size_t(64) << 20;
constexpr size_t kLineBytes = 64;
// What a frame at 60 Hz leaves to rest after its drawing.
constexpr long kRestNanos = 15000000;
constexpr int kBackdropParam = 50;
constexpr int kTitleParam = 240;
constexpr int kScrollStep = 20;
constexpr double kFrameGoalMs = 0.6;  // the title's 4 % of a core at 60 Hz, less the rest of a frame

enum Part { kClear, kBackdrop, kTitle, kPresent, kParts };
constexpr const char* kPartNames[kParts] = {"clear", "backdrop, two visible copies", "title picture",
                                            "copy into the window surface"};

std::vector<uint8_t> g_evict(kEvictBytes);

template <class T>
void Flush(const T* data, size_t count) {
    const char* p = reinterpret_cast<const char*>(data);
    for (size_t i = 0; i < count * sizeof(T); i += kLineBytes) _mm_clflush(p + i);
}

// Out of every level of cache, the shared last level too (which a walk
// of any affordable size may not reach): between two frames of the window
// game other programs and other machines on the host have it.
void EvictCaches(const Framebuffer& fb, const Image& backdrop, const Image& title, const std::vector<uint32_t>& surface) {
    for (size_t i = 0; i < g_evict.size(); i += kLineBytes) g_evict[i] = uint8_t(g_evict[i] + 1);
    Flush(fb.pixels, sizeof fb.pixels / sizeof fb.pixels[0]);
    for (const Image* img : {&backdrop, &title}) {
        Flush(img->pixels.data(), img->pixels.size());
        Flush(img->packed.data(), img->packed.size());
        Flush(img->alphaRuns.data(), img->alphaRuns.size());
    }
    Flush(surface.data(), surface.size());
    _mm_mfence();
}

struct Timings {
    std::vector<double> part[kParts];
};

void Frame(Framebuffer& fb, const Image& backdrop, const Image& title, uint32_t* surface, int scroll, Timings& t) {
    double start = CpuMillis();
    RasterClear(fb);
    double now = CpuMillis();
    t.part[kClear].push_back(now - start);
    start = now;
    RasterImage(fb, backdrop, BlendState{2, kBackdropParam}, 0, scroll, true);
    RasterImage(fb, backdrop, BlendState{2, kBackdropParam}, 0, scroll - kH - 1, true);
    now = CpuMillis();
    t.part[kBackdrop].push_back(now - start);
    start = now;
    RasterImageTransformed(fb, title, BlendState{2, kTitleParam}, kW / 2, kH / 2, title.width / 2.0,
                           title.height / 2.0, 1, 1, 0, true, false);
    now = CpuMillis();
    t.part[kTitle].push_back(now - start);
    start = now;
    std::memcpy(surface, fb.pixels, sizeof fb.pixels);
    now = CpuMillis();
    t.part[kPresent].push_back(now - start);
}

void Report(const char* heading, const Timings& t, bool withGoal) {
    std::printf("%s, median of %zu frames\n", heading, t.part[0].size());
    double total = 0;
    for (int p = 0; p < kParts; ++p) {
        const double ms = Quantile(t.part[p], 0.5);
        total += ms;
        BenchInfo(kPartNames[p], ms, "ms");
    }
    if (withGoal) BenchRow("the four together", total, "ms", kFrameGoalMs, Goal::AtMost);
    else BenchInfo("the four together", total, "ms");
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultFrames;
    Image backdrop, title;
    if (!LoadPngImage("data/image/rloop.png", backdrop) || !LoadPngImage("data/title/title.png", title)) {
        std::fprintf(stderr, "torvel_bench_title_frame: run it where data/ is\n");
        return 1;
    }
    auto fb = std::make_unique<Framebuffer>();
    std::vector<uint32_t> surface(size_t(kW) * kH);
    Timings cold, hot, paced;
    for (int i = 0; i < frames; ++i) {
        EvictCaches(*fb, backdrop, title, surface);
        Frame(*fb, backdrop, title, surface.data(), (i * kScrollStep) % kH, cold);
    }
    for (int i = 0; i < frames; ++i) {
        const timespec rest{0, kRestNanos};
        nanosleep(&rest, nullptr);
        Frame(*fb, backdrop, title, surface.data(), (i * kScrollStep) % kH, paced);
    }
    for (int i = 0; i < frames; ++i) Frame(*fb, backdrop, title, surface.data(), (i * kScrollStep) % kH, hot);
    std::printf("title frame parts (thread CPU)\n");
    for (const Image* img : {&backdrop, &title}) {
        std::printf("%s %dx%d: %zu runs, %zu KB of pixels, %zu KB packed\n", img == &backdrop ? "backdrop" : "title",
                    img->width, img->height, img->alphaRuns.size(), img->pixels.size() * 4 / 1024,
                    img->packed.size() * 4 / 1024);
    }
    Report("cold caches", cold, true);
    Report("hot caches", hot, false);
    Report("after a frame's rest, as the window game draws", paced, false);
    return 0;
}
