/*
 * Saves a file by writing a temporary sibling and renaming it to the target. A save calls
 * AtomicFileBegin, writes through the descriptor it returns, then ends with one of the two commits
 * or AtomicFileDiscard, which close that descriptor. The name placed in temp must be kept until
 * then, as the later calls find the file by it. Failures are reported through errno, so cleanup
 * puts back the value it found.
 */
#include "kit/files/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kTempMark = ".saving-";
constexpr size_t kUniqueLength = 6;  // the letters mkstemp fills in

bool IsTemporaryName(const char* name) {
    const size_t length = strlen(name), mark = strlen(kTempMark);
    // At least one character must precede the mark: ".saving-abc123" is 14 long and fails,
    // "a.saving-abc123" is 15 and goes on.
    if (length <= mark + kUniqueLength) return false;
    const char* unique = name + length - kUniqueLength;
    if (strncmp(unique - mark, kTempMark, mark) != 0) return false;
    for (size_t i = 0; i < kUniqueLength; ++i)
        if (!isalnum(static_cast<unsigned char>(unique[i]))) return false;
    return true;
}

// Flushes the folder of path, so a rename in it survives a power cut. Some
// file systems cannot flush folders; that is no failure.
bool SyncFolderOf(const char* path) {
    char folder[PATH_MAX];
    snprintf(folder, sizeof folder, "%s", path);
    // "a/b" leaves "a", "/b" keeps the root "/", and a bare "b" means the current folder.
    char* slash = strrchr(folder, '/');
    if (!slash)
        snprintf(folder, sizeof folder, ".");
    else if (slash == folder)
        folder[1] = 0;
    else
        *slash = 0;
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    const int error = errno;
    close(fd);
    errno = error;
    return ok;
}

}  // namespace

ssize_t ReadUpTo(int fd, unsigned char* data, size_t size, size_t& got) {
    got = 0;
    while (got < size) {
        const ssize_t n = read(fd, data + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        // End of file is no error: the caller gets a count smaller than size.
        if (n == 0) break;
        got += size_t(n);
    }
    return ssize_t(got);
}

bool WriteWhole(int fd, const void* bytes, size_t size) {
    const unsigned char* data = static_cast<const unsigned char*>(bytes);
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // A write of zero bytes sets no errno and would otherwise repeat forever.
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

int AtomicFileBegin(const char* target, mode_t mode, char* temp, size_t tempSize) {
    // snprintf returns the length it needed without the final zero, so a result equal to tempSize
    // is already cut short.
    if (snprintf(temp, tempSize, "%s%sXXXXXX", target, kTempMark) >= int(tempSize)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    const int fd = mkostemp(temp, O_CLOEXEC);
    if (fd < 0) return -1;
    // mkostemp creates the file for its owner alone; fchmod then sets mode exactly, untouched by
    // the umask.
    if (fchmod(fd, mode) != 0) {
        AtomicFileDiscard(fd, temp);
        return -1;
    }
    return fd;
}

bool AtomicFileCommit(int fd, const char* temp, const char* target) {
    // The content must reach the disk before the rename, or a power cut could leave the target's
    // name on unwritten data.
    if (fsync(fd) != 0) {
        AtomicFileDiscard(fd, temp);
        return false;
    }
    // From here fd is closed even on failure, so AtomicFileDiscard, which would close it again, is
    // not used.
    if (close(fd) != 0 || rename(temp, target) != 0) {
        const int error = errno;
        unlink(temp);
        errno = error;
        return false;
    }
    // A false from this step comes after the rename: target already holds the new content.
    return SyncFolderOf(target);
}

bool AtomicFileCommitNew(int fd, const char* temp, const char* target) {
    if (fsync(fd) != 0) {
        AtomicFileDiscard(fd, temp);
        return false;
    }
    if (close(fd) != 0) {
        const int error = errno;
        unlink(temp);
        errno = error;
        return false;
    }
    // The file appears whole under target or not at all, and only where no
    // name is. File systems without the no-replace rename get a hard link.
    if (renameat2(AT_FDCWD, temp, AT_FDCWD, target, RENAME_NOREPLACE) == 0) return SyncFolderOf(target);
    // link also fails with EEXIST where a name exists. Removing temp afterwards drops just the
    // second name of a linked file.
    if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) {
        const bool linked = link(temp, target) == 0;
        const int error = errno;
        unlink(temp);
        errno = error;
        return linked && SyncFolderOf(target);
    }
    const int error = errno;
    unlink(temp);
    errno = error;
    return false;
}

void AtomicFileSweep(const char* folder) {
    DIR* dir = opendir(folder);
    if (!dir) return;
    const int fd = dirfd(dir);
    while (const dirent* e = readdir(dir)) {
        struct stat st;
        // Links are not followed, so a symbolic link or folder whose name happens to match stays.
        if (IsTemporaryName(e->d_name) && fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode))
            unlinkat(fd, e->d_name, 0);
    }
    closedir(dir);
}

void AtomicFileDiscard(int fd, const char* temp) {
    const int error = errno;
    if (fd >= 0) close(fd);
    unlink(temp);
    errno = error;
}
