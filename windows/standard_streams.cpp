// The process's files and streams, set up before main. Every file and
// stream is binary, as on Linux: the C runtime would otherwise open files
// in text mode, ending a read at the first byte 26 of a record file and
// writing each "\n" of a trace or message as "\r\n". And a game started
// from a command prompt, with nothing redirected, writes its messages
// (--help, --where, a refused start) to that prompt's console, where
// Ctrl+C then reaches it (shell/end_signals.h): a GUI program gets no
// console of its own. Linked into torvel.exe itself, so it runs before main.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace {

// A stream the starting process handed over (a file, a pipe, Wine's
// terminal) is kept as it is.
bool HandedOver(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

struct StandardStreams {
    StandardStreams() {
        _fmode = _O_BINARY;
        if (!HandedOver(STD_OUTPUT_HANDLE) && !HandedOver(STD_ERROR_HANDLE) && AttachConsole(ATTACH_PARENT_PROCESS)) {
            std::freopen("CONOUT$", "w", stdout);
            std::freopen("CONOUT$", "w", stderr);
        }
        for (FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
    }
} g_standardStreams;

}  // namespace
