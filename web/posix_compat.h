// Force-included by the web build (web/CMakeLists.txt): what the desktop's
// C library has and emscripten's lacks. The game is one process there (a
// page, or one Node run in its own folder), so a rename that must not
// replace a file can look first and then rename.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE 1
inline int renameat2(int, const char* from, int, const char* to, unsigned) {
    struct stat st;
    if (lstat(to, &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return std::rename(from, to);
}
#endif
