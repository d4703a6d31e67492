// One job at a time: the caller publishes it by resetting the claim word
// (generation, chunk count, next chunk), wakes the helper if it sleeps, and both claim chunks
// with a compare-and-swap until none are left (in the job's order, if it
// gives one). A claim that succeeds for
// the current generation proves the job is still live (it cannot end with
// a chunk unfinished), so the job's fields are read only after claiming.
// The caller waits for the last chunk by spinning: the wait is short, and
// the drawing thread's CPU time then still counts the whole frame.
#include "kit/draw/bands.h"

#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace {

// Chunks of this many rows; a job needs this many pixels to be shared.
constexpr int kChunkRows = 16;
constexpr long kMinSharedPixels = 100000;
// Pauses the helper stays awake for after a job (some tens of microseconds).
constexpr int kAwakeRounds = 2000;
constexpr int kGenerationShift = 32, kCountShift = 16;
constexpr uint64_t kChunkMask = (uint64_t(1) << kCountShift) - 1;

struct Bands {
    std::thread helper;
    std::atomic<bool> running{false};  // the helper is there to share with
    std::mutex mutex;
    std::condition_variable wake;
    bool quit = false;               // under mutex
    std::atomic<bool> sleeping{false};  // the helper waits for a wake-up call
    // The job, written by the caller only while no chunk of it is claimed.
    const void* job = nullptr;
    BandRows draw = nullptr;
    int y0 = 0, y1 = 0, chunks = 0;  // chunks: the caller's copy
    int chunkRows = kChunkRows;
    const uint16_t* order = nullptr;  // the claim order, or none: top down
    std::atomic<bool> inUse{false};  // one caller at a time; another draws alone
    std::atomic<uint64_t> claim{0};
    std::atomic<int> done{0};
    uint32_t generation = 0;  // the caller's, as the claim word holds it
    ~Bands() { BandsStop(); }  // an exit without KitEnd still joins the helper
};

Bands g_bands;

// The rows of the chunk this thread draws, while it draws one.
struct ChunkRows {
    bool inside = false;
    int top = INT_MIN, bottom = INT_MAX;
};
thread_local ChunkRows t_chunk;

void DrawChunk(int from, int to) {
    t_chunk = ChunkRows{true, from, to};
    g_bands.draw(g_bands.job, from, to);
    t_chunk = ChunkRows{};
}

// Claims and draws chunks of the generation until none are left.
void DrawChunks(uint32_t generation) {
    uint64_t word = g_bands.claim.load(std::memory_order_acquire);
    for (;;) {
        if ((word >> kGenerationShift) != generation) return;
        const int chunk = int(word & kChunkMask);
        if (chunk >= int((word >> kCountShift) & kChunkMask)) return;
        if (!g_bands.claim.compare_exchange_weak(word, word + 1, std::memory_order_acq_rel,
                                                 std::memory_order_acquire))
            continue;
        const int from = g_bands.y0 + (g_bands.order ? g_bands.order[chunk] : chunk) * g_bands.chunkRows;
        DrawChunk(from, std::min(from + g_bands.chunkRows, g_bands.y1));
        g_bands.done.fetch_add(1, std::memory_order_release);
        word = g_bands.claim.load(std::memory_order_acquire);
    }
}

void Helper() {
    Bands& b = g_bands;
    uint32_t seen = 0;
    auto posted = [&] { return uint32_t(b.claim.load() >> kGenerationShift); };
    for (;;) {
        // A frame's shared jobs come close together: wait for the next one
        // awake for a while before sleeping, so most need no wake-up call.
        uint32_t next = posted();
        for (int i = 0; i < kAwakeRounds && next == seen; ++i) {
            _mm_pause();
            next = posted();
        }
        if (next == seen) {
            std::unique_lock<std::mutex> lock(b.mutex);
            b.sleeping.store(true);
            b.wake.wait(lock, [&] { return b.quit || posted() != seen; });
            b.sleeping.store(false);
            if (b.quit) return;
            next = posted();
        }
        seen = next;
        DrawChunks(seen);
    }
}

}  // namespace

void BandsStart() {
    if (!kHaveThreads || g_bands.helper.joinable() || std::thread::hardware_concurrency() < 2) return;
    g_bands.quit = false;
    g_bands.helper = std::thread(Helper);
    g_bands.running.store(true, std::memory_order_relaxed);
}

void BandsStop() {
    if (!g_bands.helper.joinable()) return;
    g_bands.running.store(false, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> lock(g_bands.mutex);
        g_bands.quit = true;
    }
    g_bands.wake.notify_one();
    g_bands.helper.join();
}

namespace {

void Share(const void* job, BandRows draw, int y0, int y1, int chunkRows, const uint16_t* order) {
    Bands& b = g_bands;
    b.job = job, b.draw = draw, b.y0 = y0, b.y1 = y1, b.chunkRows = chunkRows, b.order = order;
    b.chunks = (y1 - y0 + chunkRows - 1) / chunkRows;
    b.done.store(0, std::memory_order_relaxed);
    const uint32_t generation = ++b.generation;
    // Sequentially consistent with the helper's going to sleep: either it
    // sees this job before it sleeps or this sees it asleep and wakes it.
    b.claim.store(uint64_t(generation) << kGenerationShift | uint64_t(b.chunks) << kCountShift);
    if (b.sleeping.load()) {
        { std::lock_guard<std::mutex> lock(b.mutex); }  // it is waiting, not about to
        b.wake.notify_one();
    }
    DrawChunks(generation);
    while (b.done.load(std::memory_order_acquire) < b.chunks) _mm_pause();
    b.inUse.store(false, std::memory_order_release);
}

// Inside a chunk the job keeps to the chunk's rows, on this thread.
bool DrawnInChunk(const void* job, BandRows draw, int y0, int y1) {
    if (!t_chunk.inside) return false;
    BandClipRows(y0, y1);
    if (y0 < y1) draw(job, y0, y1);
    return true;
}

}  // namespace

bool BandsRunning() { return g_bands.running.load(std::memory_order_relaxed); }

void BandClipRows(int& y0, int& y1) {
    y0 = std::max(y0, t_chunk.top);
    y1 = std::min(y1, t_chunk.bottom);
}

void RunBands(const void* job, BandRows draw, int y0, int y1, int pixelsPerRow) {
    if (y0 >= y1 || DrawnInChunk(job, draw, y0, y1)) return;
    Bands& b = g_bands;
    if (!b.running.load(std::memory_order_relaxed) || long(y1 - y0) * pixelsPerRow < kMinSharedPixels ||
        b.inUse.exchange(true, std::memory_order_acquire)) {
        draw(job, y0, y1);
        return;
    }
    Share(job, draw, y0, y1, kChunkRows, nullptr);
}

void RunBandsInChunks(const void* job, BandRows draw, int y0, int y1, int chunkRows, const uint16_t* order) {
    if (y0 >= y1 || DrawnInChunk(job, draw, y0, y1)) return;
    Bands& b = g_bands;
    if (chunkRows < 1 || !b.running.load(std::memory_order_relaxed) ||
        b.inUse.exchange(true, std::memory_order_acquire)) {
        draw(job, y0, y1);
        return;
    }
    Share(job, draw, y0, y1, chunkRows, order);
}
