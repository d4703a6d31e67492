#include "kit/backends/window/frame_pacer.h"

#include <algorithm>

namespace {

// Above the slowest recent frame's work: the sleep's own lateness (tens of
// microseconds with the timer slack cut) and the spread of the next frame.
constexpr int64_t kMarginSlackNanos = 1000000;
constexpr int64_t kMinMarginNanos = 1500000;
// How far the margin may shrink in one frame. A frame is shown as soon as
// its work is done, so a margin shrunk by 3 ms at once (a slow frame leaving
// the window of samples) would show that frame 3 ms late; eased down, each
// frame comes at most this much after its period.
constexpr int64_t kMarginEaseNanos = 100000;

}  // namespace

void FramePacer::start(int64_t period) {
    period_ = period;
    deadline_ = 0;
    margin_ = kMinMarginNanos;
    for (int64_t& w : work_) w = 0;
    nextSample_ = 0;
}

void FramePacer::shown(int64_t workStart, int64_t shownAt, int64_t slept) {
    work_[nextSample_] = std::max<int64_t>(0, shownAt - workStart - slept);
    nextSample_ = (nextSample_ + 1) % kWorkSamples;
    const int64_t slowest = *std::max_element(work_, work_ + kWorkSamples);
    const int64_t wanted = std::clamp(slowest + kMarginSlackNanos, kMinMarginNanos, period_ / 2);
    margin_ = std::max(wanted, margin_ - kMarginEaseNanos);
    // A frame shown later than the margin allows was held back by something
    // else (a long frame, or a screen pacing itself): its time becomes the
    // schedule's, so the next input is read a period after it, neither at
    // once nor in a rush of frames to catch up.
    if (deadline_ == 0 || shownAt - deadline_ > margin_) deadline_ = shownAt;
    deadline_ += period_;
}
