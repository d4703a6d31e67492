// Force-included by the Windows build (windows/CMakeLists.txt): the few
// POSIX spellings the game's portable files use that mingw-w64's C runtime
// lacks, each mapped to the runtime's own call. What is a platform's job
// (saves, the lock, the home folder, signals, the running game's call) is
// not here but in a file of its own in windows/platform/. File names reach
// the runtime in UTF-8: the manifest (windows/torvel.manifest) makes UTF-8
// the process's code page.
#pragma once

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

// A descriptor not passed on to child processes; the game starts none.
#ifndef O_CLOEXEC
#define O_CLOEXEC _O_NOINHERIT
#endif
// Windows opens no file blocking on a writer, and follows no links the
// runtime knows of.
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#ifndef O_NOFOLLOW
#define O_NOFOLLOW 0
#endif
#ifndef S_ISSOCK
#define S_ISSOCK(mode) 0
#endif
#ifndef S_ISLNK
#define S_ISLNK(mode) 0
#endif

// The runtime's stat knows no links, so a link's own entry is its target's.
inline int lstat(const char* path, struct stat* st) { return stat(path, st); }
inline long readlink(const char*, char*, size_t) {
    errno = EINVAL;
    return -1;
}
// Folders get the permissions of the folder they are made in. A folder
// already there (a drive's root among them) is EEXIST, as on Linux.
inline int mkdir(const char* path, unsigned) {
    if (_mkdir(path) == 0) return 0;
    const int error = errno;
    struct stat st;
    errno = stat(path, &st) == 0 && S_ISDIR(st.st_mode) ? EEXIST : error;
    return -1;
}
inline int setenv(const char* name, const char* value, int replace) {
    if (!replace && getenv(name)) return 0;
    return _putenv_s(name, value);
}
inline time_t timegm(struct tm* t) { return _mkgmtime(t); }
inline struct tm* gmtime_r(const time_t* when, struct tm* out) { return gmtime_s(out, when) == 0 ? out : nullptr; }
inline struct tm* localtime_r(const time_t* when, struct tm* out) {
    return localtime_s(out, when) == 0 ? out : nullptr;
}
// No other process's life is looked into (only an X server's, which
// Windows has none of).
inline int kill(int, int) {
    errno = ESRCH;
    return -1;
}
