#include "shell/end_signals.h"

#include <signal.h>

#include <initializer_list>

namespace {

volatile sig_atomic_t g_ended = 0;

// A second signal ends the process at once, for a game that hangs.
void OnEndSignal(int signal) {
    if (g_ended) {
        ::signal(signal, SIG_DFL);
        raise(signal);
    }
    g_ended = 1;
}

}  // namespace

void CatchEndSignals() {
    for (int signal : {SIGHUP, SIGTERM, SIGINT}) {
        struct sigaction old{};
        if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction action{};
        action.sa_handler = OnEndSignal;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

bool EndSignalled() { return g_ended != 0; }
