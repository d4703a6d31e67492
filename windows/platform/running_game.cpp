// The running game's call on Windows: a named pipe named after the home
// folder, which the window game listens on and a second start writes one
// line to. The pipe is this user's (its default security lets no other
// user write to it) and refuses remote callers. The second start lets the
// first take the foreground, which Windows allows only the process the
// player just started to give.
#include "shell/running_game.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <cwctype>
#include <string>

namespace {

constexpr char kAsk[] = "forward\n";
constexpr char kAnswer[] = "coming\n";
constexpr DWORD kAnswerMillis = 2000;
constexpr DWORD kBufferBytes = 64;

HANDLE AsHandle(int value) { return HANDLE(intptr_t(value)); }
// Kernel handles fit 32 bits on 64-bit Windows, by its own promise.
int AsInt(HANDLE handle) { return int(intptr_t(handle)); }

// The pipe of the working folder's game: 64-bit FNV-1a of its full path,
// folded to one case as Windows' names are.
std::wstring PipeName() {
    wchar_t full[32768];
    const DWORD n = GetFullPathNameW(L".", 32768, full, nullptr);
    uint64_t h = 0xcbf29ce484222325ull;
    for (DWORD i = 0; i < n && i < 32768; ++i) h = (h ^ uint64_t(towlower(full[i]))) * 0x100000001b3ull;
    wchar_t name[80];
    swprintf(name, 80, L"\\\\.\\pipe\\torvel-%016llx", (unsigned long long)h);
    return name;
}

// One overlapped step, given up after millis or when stop is set.
bool Finish(HANDLE pipe, OVERLAPPED& o, BOOL started, HANDLE stop, DWORD millis) {
    if (started) return true;
    if (GetLastError() == ERROR_PIPE_CONNECTED) return true;
    if (GetLastError() != ERROR_IO_PENDING) return false;
    const HANDLE both[2] = {o.hEvent, stop};
    const DWORD woke = WaitForMultipleObjects(stop ? 2 : 1, both, FALSE, millis);
    if (woke != WAIT_OBJECT_0) {
        CancelIo(pipe);
        DWORD ignored;
        GetOverlappedResult(pipe, &o, &ignored, TRUE);
        return false;
    }
    DWORD ignored;
    return GetOverlappedResult(pipe, &o, &ignored, FALSE) != 0;
}

}  // namespace

bool AskRunningGameForward() {
    const HANDLE pipe = CreateFileW(PipeName().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                                    nullptr);
    if (pipe == INVALID_HANDLE_VALUE) return false;
    AllowSetForegroundWindow(ASFW_ANY);
    DWORD mode = PIPE_READMODE_BYTE;
    SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr);
    DWORD done = 0;
    bool ok = WriteFile(pipe, kAsk, DWORD(strlen(kAsk)), &done, nullptr) && done == strlen(kAsk);
    char got[sizeof kAnswer] = {};
    DWORD have = 0;
    for (const ULONGLONG end = GetTickCount64() + kAnswerMillis; ok && have < strlen(kAnswer);) {
        DWORD ready = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &ready, nullptr)) ok = false;
        else if (ready == 0 && GetTickCount64() > end) ok = false;
        else if (ready == 0) Sleep(10);
        else ok = ReadFile(pipe, got + have, DWORD(strlen(kAnswer)) - have, &done, nullptr) && (have += done, true);
    }
    CloseHandle(pipe);
    return ok && strcmp(got, kAnswer) == 0;
}

RunningGameListener::RunningGameListener(void (*forward)()) : forward_(forward) {
    // The first instance only: a second listener on one folder gets none.
    const HANDLE pipe = CreateNamedPipeW(PipeName().c_str(),
                                         PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                         PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                                         1, kBufferBytes, kBufferBytes, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) return;
    const HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!stop) {
        CloseHandle(pipe);
        return;
    }
    socket_ = AsInt(pipe);
    stopPipe_[0] = AsInt(stop);
    thread_ = std::thread([this] { serve(); });
}

RunningGameListener::~RunningGameListener() {
    if (socket_ < 0) return;
    SetEvent(AsHandle(stopPipe_[0]));
    thread_.join();
    CloseHandle(AsHandle(socket_));
    CloseHandle(AsHandle(stopPipe_[0]));
}

void RunningGameListener::serve() {
    const HANDLE pipe = AsHandle(socket_), stop = AsHandle(stopPipe_[0]);
    OVERLAPPED o{};
    o.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    while (WaitForSingleObject(stop, 0) == WAIT_TIMEOUT) {
        ResetEvent(o.hEvent);
        if (!Finish(pipe, o, ConnectNamedPipe(pipe, &o), stop, INFINITE)) {
            if (WaitForSingleObject(stop, 0) == WAIT_OBJECT_0) break;
            DisconnectNamedPipe(pipe);
            continue;
        }
        char got[sizeof kAsk] = {};
        DWORD done = 0;
        ResetEvent(o.hEvent);
        const bool asked = Finish(pipe, o, ReadFile(pipe, got, DWORD(strlen(kAsk)), &done, &o), stop, kAnswerMillis) &&
                           GetOverlappedResult(pipe, &o, &done, FALSE) && strcmp(got, kAsk) == 0;
        if (asked) {
            forward_();
            ResetEvent(o.hEvent);
            Finish(pipe, o, WriteFile(pipe, kAnswer, DWORD(strlen(kAnswer)), &done, &o), stop, kAnswerMillis);
            FlushFileBuffers(pipe);
        }
        DisconnectNamedPipe(pipe);
    }
    CloseHandle(o.hEvent);
}
