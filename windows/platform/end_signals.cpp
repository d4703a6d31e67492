// The end of the game asked from outside, on Windows: Ctrl+C, Ctrl+Break,
// the console window closing, logging off and shutting down come as
// console control events, and end the game as SIGINT does on Linux: the
// frame loop sees EndSignalled and saves on its way out. A second event
// ends the process at once, for a game that hangs. Windows ends a process
// soon after a close event's handler returns, so the handler waits there
// for the game's own ending.
#include "shell/end_signals.h"

#include <windows.h>

#include <csignal>

namespace {

volatile LONG g_ended = 0;
// Windows allows a close event's handler five seconds.
constexpr DWORD kEndingWaitMillis = 4500;

BOOL WINAPI OnControlEvent(DWORD event) {
    if (InterlockedExchange(&g_ended, 1) != 0) return FALSE;  // the default: the process ends
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        Sleep(kEndingWaitMillis);
    return TRUE;
}

// raise() and the C runtime's own signals.
void OnSignal(int signal) {
    if (InterlockedExchange(&g_ended, 1) != 0) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
    std::signal(signal, OnSignal);
}

}  // namespace

void CatchEndSignals() {
    SetConsoleCtrlHandler(OnControlEvent, TRUE);
    std::signal(SIGTERM, OnSignal);
}

bool EndSignalled() { return g_ended != 0; }
