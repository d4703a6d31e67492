#include "records/record_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "records/record_file.h"

RecordLockResult RecordLockTake(RecordLock& lock, const char* recordFileName) {
    RecordLockRelease(lock);
    char target[PATH_MAX];
    char name[PATH_MAX + 8];
    if (!RecordFileTarget(recordFileName, target, sizeof target) ||
        snprintf(name, sizeof name, "%s.lock", target) >= int(sizeof name))
        return RECORD_LOCK_NONE;
    int fd = open(name, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // An existing lock file in a folder that cannot be written still locks.
    if (fd < 0) fd = open(name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return RECORD_LOCK_NONE;
    int result;
    do result = flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        const bool inUse = errno == EWOULDBLOCK;
        close(fd);
        return inUse ? RECORD_LOCK_IN_USE : RECORD_LOCK_NONE;
    }
    lock.fd = fd;
    return RECORD_LOCK_HELD;
}

void RecordLockRelease(RecordLock& lock) {
    if (lock.fd >= 0) close(lock.fd);
    lock.fd = -1;
}
