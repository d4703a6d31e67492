// Every file and stream in binary, as on Linux: the C runtime would
// otherwise open files in text mode, ending a read at the first byte 26 of
// a record file and writing each "\n" of a trace or message as "\r\n".
// Linked into torvel.exe itself, so it runs before main.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace {

struct BinaryFiles {
    BinaryFiles() {
        _fmode = _O_BINARY;
        for (FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
    }
} g_binaryFiles;

}  // namespace
