#include "records/record_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "records/record_file.h"

namespace {

enum LockOutcome { LOCKED, IN_USE, NOT_LOCKED };

// Where flock is not supported (some network file systems) a descriptor
// open for writing takes an open-file lock instead; a read-only one cannot
// lock anyone out, so it does not count.
LockOutcome LockDescriptor(int fd, bool writable) {
    int result;
    do result = flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0) return LOCKED;
    if (errno == EWOULDBLOCK) return IN_USE;
    if (!writable) return NOT_LOCKED;
    struct flock range{};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLK, &range) == 0) return LOCKED;
    return errno == EAGAIN || errno == EACCES ? IN_USE : NOT_LOCKED;
}

LockOutcome LockFile(RecordLock& lock) {
    // Without blocking and without following a link: a named pipe or a
    // link planted in its place must neither hold the start nor redirect it.
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    bool writable = true;
    int fd = open(lock.fileName, O_RDWR | O_CREAT | flags, 0644);
    // An existing lock file that cannot be written (a read-only folder)
    // still locks: flock needs no write access.
    if (fd < 0) {
        writable = false;
        fd = open(lock.fileName, O_RDONLY | flags);
    }
    if (fd < 0) {
        lock.fileError = errno;
        return NOT_LOCKED;
    }
    const LockOutcome outcome = LockDescriptor(fd, writable);
    lock.fileError = errno;
    if (outcome == LOCKED)
        lock.fd = fd;
    else
        close(fd);
    return outcome;
}

LockOutcome LockFolder(RecordLock& lock, const char* target) {
    char folder[PATH_MAX];
    snprintf(folder, sizeof folder, "%s", target);
    char* slash = strrchr(folder, '/');
    if (slash == folder) slash[1] = 0;
    else if (slash) *slash = 0;
    else snprintf(folder, sizeof folder, ".");
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return NOT_LOCKED;
    const LockOutcome outcome = LockDescriptor(fd, false);
    if (outcome == LOCKED)
        lock.folderFd = fd;
    else
        close(fd);
    return outcome;
}

}  // namespace

RecordLockResult RecordLockTake(RecordLock& lock, const char* recordFileName) {
    RecordLockRelease(lock);
    char target[PATH_MAX];
    if (!RecordFileTarget(recordFileName, target, sizeof target) ||
        snprintf(lock.fileName, sizeof lock.fileName, "%s.lock", target) >= int(sizeof lock.fileName)) {
        lock.fileError = errno;
        return RECORD_LOCK_NONE;
    }
    // Both the lock file and the folder that holds it: a game that cannot
    // open the lock file (unreadable, a dangling link, a folder in a
    // read-only folder) is still kept out by the folder's lock, and never
    // runs unlocked.
    const LockOutcome file = LockFile(lock);
    const LockOutcome folder = LockFolder(lock, target);
    if (file == IN_USE || folder == IN_USE) {
        RecordLockRelease(lock);
        return RECORD_LOCK_IN_USE;
    }
    if (file == NOT_LOCKED && folder == NOT_LOCKED) return RECORD_LOCK_NONE;
    return RECORD_LOCK_HELD;
}

void RecordLockRelease(RecordLock& lock) {
    if (lock.fd >= 0) close(lock.fd);
    if (lock.folderFd >= 0) close(lock.folderFd);
    lock.fd = -1;
    lock.folderFd = -1;
}
