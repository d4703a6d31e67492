// Opening a file the player may have put in place, on Windows: only a
// regular file is read (a folder or a device in its place is refused), in
// binary, by its UTF-8 name.
#include "kit/files/regular_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>

#include "windows/platform/wide_path.h"

FILE* OpenRegularFile(const char* path) {
    const int fd = _wopen(Wide(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) return nullptr;
    struct _stat64 st;
    const bool regular = _fstat64(fd, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG;
    FILE* f = regular ? _fdopen(fd, "rb") : nullptr;
    if (!f) {
        const int error = regular ? errno : EINVAL;
        _close(fd);
        errno = error;
    }
    return f;
}
