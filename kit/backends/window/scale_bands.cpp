/*
 * Shares the numbered bands of a job between the caller and helper threads kept from job to job.
 * run sets the job under the mutex and raises generation_, which wakes the helpers; all then draw
 * band numbers from next_. Only one thread may call run at a time, as the job's fields are shared.
 */
#include "kit/backends/window/scale_bands.h"

ScaleBands::~ScaleBands() {
    {
        // Set under the mutex, so a helper about to sleep cannot miss the wake.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : helpers_) t.join();
}

void ScaleBands::workBands(int thread) {
    for (;;) {
        const int band = next_.fetch_add(1, std::memory_order_acq_rel);
        if (band >= count_) return;
        work_(context_, band, thread);
        done_.fetch_add(1, std::memory_order_acq_rel);
    }
}

// A helper works only inside one job: the job is set while no helper is
// working (busy_ is 0), and ends only when none is left working, so no band
// is ever taken twice.
void ScaleBands::helperLoop(int thread) {
    long seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_) return;
            // A helper that slept through several jobs skips to the newest; if that is already
            // finished, next_ is past count_ and it works nothing.
            seen = generation_;
            ++busy_;
        }
        workBands(thread);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --busy_;
        }
        finished_.notify_all();
    }
}

void ScaleBands::run(int count, int helpers, BandWork work, void* context) {
    if (helpers <= 0 || count <= 1) {
        for (int band = 0; band < count; ++band) work(context, band, 0);
        return;
    }
    // Helpers are never dropped, so after a larger request, thread numbers can exceed a later,
    // smaller helpers value.
    while (int(helpers_.size()) < helpers) {
        const int thread = int(helpers_.size()) + 1;
        helpers_.emplace_back([this, thread] { helperLoop(thread); });
    }
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // A helper that woke late may still be reading the last job's count_.
        finished_.wait(lock, [&] { return busy_ == 0; });
        work_ = work;
        context_ = context;
        count_ = count;
        done_.store(0, std::memory_order_relaxed);
        next_.store(0, std::memory_order_release);
        ++generation_;
    }
    wake_.notify_all();
    workBands(0);
    std::unique_lock<std::mutex> lock(mutex_);
    // An exhausted next_ only means that every band is taken; done_ tells that they are finished.
    finished_.wait(lock, [&] { return busy_ == 0 && done_.load(std::memory_order_acquire) == count_; });
}
