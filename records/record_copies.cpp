#include "records/record_copies.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "kit/files/atomic_file.h"

namespace {

// Enough tries of -2, -3 ... for one second's worth of copies.
constexpr int kNameTries = 100;

// A damaged record file is backed up whole up to this size; a larger one is
// no record file of this game's and is not copied.
constexpr off_t kLargestBackup = 64 << 20;

// Writes bytes under name; false with errno EEXIST when the name is taken.
bool WriteNew(const void* bytes, size_t size, const char* name) {
    char temp[PATH_MAX];
    const int fd = AtomicFileBegin(name, 0600, temp, sizeof temp);
    if (fd < 0) return false;
    if (!WriteWhole(fd, bytes, size)) {
        AtomicFileDiscard(fd, temp);
        return false;
    }
    return AtomicFileCommitNew(fd, temp, name);
}

// Writes the bytes under prefix + the local time (+ "-n"), never replacing.
bool WriteNewCopy(const void* bytes, size_t size, const char* prefix, char* written, size_t writtenSize) {
    const time_t now = time(nullptr);
    struct tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    for (int n = 1; n <= kNameTries; ++n) {
        char name[PATH_MAX];
        const int length = n == 1 ? snprintf(name, sizeof name, "%s%s", prefix, stamp)
                                  : snprintf(name, sizeof name, "%s%s-%d", prefix, stamp, n);
        if (length >= int(sizeof name)) {
            errno = ENAMETOOLONG;
            return false;
        }
        if (WriteNew(bytes, size, name)) {
            snprintf(written, writtenSize, "%s", name);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
}

bool MakeFolders(const std::string& path) {
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

}  // namespace

bool WriteConflictCopy(const RecordFile& records, const char* name, char* written, size_t writtenSize) {
    char prefix[PATH_MAX];
    snprintf(prefix, sizeof prefix, "%s.conflict-", name);
    return WriteNewCopy(&records, kRecordFileSize, prefix, written, writtenSize);
}

bool WriteBackupCopy(const char* name, char* written, size_t writtenSize) {
    const int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kLargestBackup) {
        close(fd);
        errno = EFBIG;
        return false;
    }
    std::vector<unsigned char> bytes(size_t(st.st_size));
    size_t got = 0;
    ReadUpTo(fd, bytes.data(), bytes.size(), got);
    close(fd);
    char backup[PATH_MAX];
    snprintf(backup, sizeof backup, "%s.bak", name);
    if (WriteNew(bytes.data(), got, backup)) {
        snprintf(written, writtenSize, "%s", backup);
        return true;
    }
    if (errno != EEXIST) return false;
    // An older backup stays; this one gets the time in its name.
    snprintf(backup, sizeof backup, "%s.bak-", name);
    return WriteNewCopy(bytes.data(), got, backup, written, writtenSize);
}

bool WriteRescueCopy(const RecordFile& records, char* written, size_t writtenSize) {
    char folder[PATH_MAX];
    RescueFolder(folder, sizeof folder);
    if (!folder[0]) {
        errno = ENOENT;
        return false;
    }
    if (!MakeFolders(folder)) return false;
    char prefix[PATH_MAX + 64];
    snprintf(prefix, sizeof prefix, "%s/%s.rescue-", folder, kRecordFileName);
    return WriteNewCopy(&records, kRecordFileSize, prefix, written, writtenSize);
}
