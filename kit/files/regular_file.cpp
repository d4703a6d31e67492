/*
 * Opens a path without blocking, checks the file's type on the descriptor itself, so the file
 * tested is the file read, then restores blocking mode and wraps it in a stdio stream.
 */
#include "kit/files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

FILE* OpenRegularFile(const char* path) {
    // O_NONBLOCK makes opening a pipe with no writer return at once.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const int flags = regular ? fcntl(fd, F_GETFL) : -1;
    FILE* f = flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? fdopen(fd, "rb") : nullptr;
    if (!f) {
        // Saved first because close may overwrite errno.
        const int error = regular ? errno : EINVAL;
        close(fd);
        errno = error;
    }
    return f;
}
