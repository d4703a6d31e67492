#include "records/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "kit/files/atomic_file.h"
#include "kit/trace.h"

namespace {

// Beyond this many links in a row the chain is taken for a loop.
constexpr int kMaxLinkHops = 40;

bool ValidSlot(int slot) { return slot >= 0 && slot < kRecordSlotCount; }

DateTime Now() {
    DateTime d{};
    GetLocalDateTime(&d);
    return d;
}

// The full path of a name, for messages.
void Where(const char* name, char* out, size_t outSize) {
    char cwd[PATH_MAX];
    if (name[0] == '/' || !getcwd(cwd, sizeof cwd))
        snprintf(out, outSize, "%s", name);
    else
        snprintf(out, outSize, "%s/%s", cwd, name);
}

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a regular file";
}

// A new record file gets the permissions the user's umask allows; read at
// the first load, while only one thread runs.
mode_t g_createMode = 0644;

void RememberCreateMode() {
    static bool known = false;
    if (known) return;
    const mode_t mask = umask(022);
    umask(mask);
    g_createMode = 0666 & ~mask;
    known = true;
}

}  // namespace
int RecordSlotFor(int mdIndex, int actionRoll, int levelFixed, double level) {
    // level is truncated toward zero; anything outside 0..10 would leave the
    // slot table, so it is kept inside.
    int whole = std::isfinite(level) ? int(std::fmax(0.0, std::fmin(10.0, level))) : 0;
    int slot = 20 * mdIndex + 15 * actionRoll + levelFixed * whole;
    return ValidSlot(slot) ? slot : 0;
}

void CountPlay(RecordFile& records, int slot) {
    if (!ValidSlot(slot)) return;
    if (records.playCount[slot] < INT_MAX) records.playCount[slot] += 1;
}

void AppendHistory(RecordFile& records, int slot, double distance) {
    if (!ValidSlot(slot)) return;
    const int count = records.playCount[slot];
    if (count > 100) {
        memmove(&records.distanceHistory[slot][0], &records.distanceHistory[slot][1], 100 * sizeof(double));
        memmove(&records.playDate[slot][0], &records.playDate[slot][1], 100 * sizeof(DateTime));
        records.playDate[slot][100] = Now();
        records.distanceHistory[slot][100] = distance;
        if (records.historyOffset[slot] < INT_MAX) records.historyOffset[slot] += 1;
    } else if (count >= 0) {
        // A negative count only comes from a damaged file: there is no
        // window place for it, so the play is not put into the history.
        records.distanceHistory[slot][count] = distance;
        records.playDate[slot][count] = Now();
    }
}

bool UpdateBest(RecordFile& records, int slot, double distance) {
    if (!ValidSlot(slot)) return false;
    if (!(distance > records.bestDistance[slot])) return false;
    records.bestDistance[slot] = distance;
    records.bestPlayNumber[slot] = records.playCount[slot];
    records.bestDate[slot] = Now();
    return true;
}


bool RecordFileTarget(const char* name, char* out, size_t outSize) {
    char path[PATH_MAX];
    if (snprintf(path, sizeof path, "%s", name) >= int(sizeof path)) {
        errno = ENAMETOOLONG;
        return false;
    }
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st;
        if (lstat(path, &st) != 0 || !S_ISLNK(st.st_mode)) {
            if (snprintf(out, outSize, "%s", path) < int(outSize)) return true;
            errno = ENAMETOOLONG;
            return false;
        }
        char link[PATH_MAX];
        const ssize_t n = readlink(path, link, sizeof link - 1);
        if (n < 0) return false;
        link[n] = 0;
        // A relative link is relative to the folder that holds it.
        const char* slash = strrchr(path, '/');
        const int folderLength = link[0] == '/' || !slash ? 0 : int(slash - path) + 1;
        char next[PATH_MAX];
        if (snprintf(next, sizeof next, "%.*s%s", folderLength, path, link) >= int(sizeof next)) {
            errno = ENAMETOOLONG;
            return false;
        }
        memcpy(path, next, sizeof path);
    }
    errno = ELOOP;
    return false;
}

RecordReadResult RecordFileLoad(RecordFile& records, const char* name, char* why, size_t whySize) {
    RememberCreateMode();
    char where[PATH_MAX + 64];
    Where(name, where, sizeof where);
    // Without blocking: a named pipe in its place must not hold the start.
    const int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        struct stat st;
        if (error == ENOENT && lstat(name, &st) == 0 && S_ISLNK(st.st_mode)) {
            snprintf(why, whySize,
                     "torvel: the record file %s is a symbolic link to something that does not exist; "
                     "restore the link's target or remove the link, then start again",
                     where);
            return RECORD_READ_REFUSED;
        }
        if (error == ENOENT) return RECORD_READ_MISSING;
        // Windows opens no folder as a file: say what is there, as where it opens.
        if (stat(name, &st) == 0 && !S_ISREG(st.st_mode)) {
            snprintf(why, whySize, "torvel: the record file %s is %s; move it away, then start again", where,
                     KindOf(st.st_mode));
            return RECORD_READ_REFUSED;
        }
        snprintf(why, whySize,
                 "torvel: cannot read the record file %s (%s); make it readable (chmod u+rw) or move it away, "
                 "then start again",
                 where, strerror(error));
        return RECORD_READ_REFUSED;
    }
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        snprintf(why, whySize, "torvel: the record file %s is %s; move it away, then start again", where,
                 KindOf(st.st_mode));
        close(fd);
        return RECORD_READ_REFUSED;
    }
    // A short file fills what it has; the rest stays as it was.
    size_t bytesRead = 0;
    const ssize_t got = ReadUpTo(fd, reinterpret_cast<unsigned char*>(&records), kRecordFileSize, bytesRead);
    const int error = errno;
    close(fd);
    if (got < 0) {
        snprintf(why, whySize,
                 "torvel: reading the record file %s failed (%s); copy it somewhere safe and check the disk, "
                 "then start again",
                 where, strerror(error));
        return RECORD_READ_REFUSED;
    }
    return RECORD_READ_LOADED;
}

bool RecordFileWrite(const RecordFile& records, const char* name) {
    KitTrace(TRACE_RECORD_WRITE, nullptr);
    char target[PATH_MAX];
    if (!RecordFileTarget(name, target, sizeof target)) return false;
    mode_t mode = g_createMode;
    struct stat st;
    if (stat(target, &st) == 0) {
        // A record file the player made read-only is kept as it is.
        if (access(target, W_OK) != 0) return false;
        mode = st.st_mode & 07777;
    }
    char temp[PATH_MAX];
    // A unique name: two games saving at once never share a temporary file.
    const int fd = AtomicFileBegin(target, mode, temp, sizeof temp);
    if (fd < 0) return false;
    if (!WriteWhole(fd, &records, kRecordFileSize)) {
        AtomicFileDiscard(fd, temp);
        return false;
    }
    return AtomicFileCommit(fd, temp, target);
}
