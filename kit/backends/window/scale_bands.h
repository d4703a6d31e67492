// Bands of one scale worked on by the calling thread and helper threads:
// each thread takes the next band not yet taken until none is left, so a
// helper the system is slow to wake costs nothing but its share (the caller
// works on alone). Written here rather than taken from a library because
// the job is a dozen lines over std::thread and must allocate nothing per
// frame; the kit's drawing bands belong to the draw room, which the window
// room may not include.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class ScaleBands {
public:
    // Works band(context, band, thread) for band 0..count-1; thread is 0 on
    // the caller, 1..helpers on the helpers. Returns when every band is done.
    using BandWork = void (*)(void* context, int band, int thread);
    void run(int count, int helpers, BandWork work, void* context);
    // The threads that may work a band: the caller and every helper started.
    int threads() const { return int(helpers_.size()) + 1; }
    ~ScaleBands();

private:
    void helperLoop(int thread);
    // Takes and works bands until none is left.
    void workBands(int thread);

    std::vector<std::thread> helpers_;
    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    long generation_ = 0;
    bool stopping_ = false;
    BandWork work_ = nullptr;
    void* context_ = nullptr;
    int count_ = 0;
    int busy_ = 0;  // helpers inside workBands
    std::atomic<int> next_{0};
    std::atomic<int> done_{0};
};
