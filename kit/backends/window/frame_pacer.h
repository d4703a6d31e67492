// When the window reads the keys and when it shows the picture: late input,
// early picture. A frame is shown as soon as it is drawn; the wait comes
// after, up to shortly before the next frame is due, and only then are the
// window's messages and keys read and the next frame updated and drawn. The
// margin before the deadline follows the measured work of the recent frames,
// so the frames still leave one period apart and a key waits at most one
// period plus the margin to be seen. Times are nanoseconds on any monotonic
// clock; the pacer only does the arithmetic (the backend sleeps).
#pragma once

#include <cstdint>

class FramePacer {
public:
    // Paces to this period from now on, with no schedule yet.
    void start(int64_t period);
    // The schedule starts afresh at the next frame shown (after a hold).
    void restart() { deadline_ = 0; }
    // When to read the messages and keys of the next frame; 0 when there is
    // no schedule yet (read at once).
    int64_t inputTime() const { return deadline_ == 0 ? 0 : deadline_ - margin_; }
    // A frame whose work (messages, update, drawing, showing) began at
    // workStart was shown at shownAt, having slept for slept of that time
    // (a screen that waits on a clock of its own): the sleep is not work,
    // or the margin would feed on it.
    void shown(int64_t workStart, int64_t shownAt, int64_t slept);
    int64_t margin() const { return margin_; }
    int64_t deadline() const { return deadline_; }

private:
    static constexpr int kWorkSamples = 16;
    int64_t period_ = 0;
    int64_t deadline_ = 0;  // when the next frame is due to be shown
    int64_t margin_ = 0;
    int64_t work_[kWorkSamples] = {};
    int nextSample_ = 0;
};
