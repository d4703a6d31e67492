// One window game per home folder: a second start there (a second click on
// the menu entry) finds the running game through a Unix socket it listens
// on, asks it to bring its window forward, and ends quietly, instead of
// refusing because the records are in use. The socket is named after the
// folder in Linux's abstract namespace, so nothing is left behind when a
// game dies, and only the same user is answered.
#pragma once

#include <thread>

// Asks the game running in the working folder to show its window. True
// once it said it will; false when none answers within a second or two.
bool AskRunningGameForward();

// While it lives, answers those requests by calling forward (on a thread
// of its own: forward must be safe from any thread). Listens on the
// working folder's socket; does nothing when it cannot (another listener
// there, no sockets).
class RunningGameListener {
public:
    explicit RunningGameListener(void (*forward)());
    ~RunningGameListener();
    RunningGameListener(const RunningGameListener&) = delete;
    RunningGameListener& operator=(const RunningGameListener&) = delete;
    bool listening() const { return socket_ >= 0; }

private:
    void serve();

    void (*forward_)();
    int socket_ = -1;
    int stopPipe_[2] = {-1, -1};
    std::thread thread_;
};
