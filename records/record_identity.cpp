/*
 * Tells whether a record file is still the one last seen, comparing device, inode, size and
 * modification time first and hashing content only when those differ. SaveRecords asks
 * RecordFileUnchanged before replacing the file, then RecordIdentityAfterWrite makes that write
 * the new known state. Both paths hash with RecordDigest, so their digests compare.
 */
#include "records/record_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "kit/files/atomic_file.h"

namespace {

constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;
// A file far larger than any record file is read only this far; its size
// already tells it apart.
constexpr size_t kMostBytesRead = 1 << 20;

void Fill(const struct stat& st, RecordIdentity& out) {
    out.present = true;
    out.device = st.st_dev;
    out.inode = st.st_ino;
    out.size = st.st_size;
    out.modified = st.st_mtim;
}

// Leaves out the digest, which is still 0 in the identity RecordFileUnchanged fills from stat
// alone.
bool SameStat(const RecordIdentity& a, const RecordIdentity& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
}

}  // namespace

uint64_t RecordDigest(const void* bytes, size_t size) {
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    uint64_t h = kFnvOffset;
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * kFnvPrime;
    return h;
}

bool RecordIdentityOf(const char* name, RecordIdentity& out) {
    out = RecordIdentity{};
    const int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // A missing file is a successful answer, with present left false by the reset above.
    if (fd < 0) return errno == ENOENT;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    Fill(st, out);
    std::vector<unsigned char> bytes(size_t(st.st_size) < kMostBytesRead ? size_t(st.st_size) : kMostBytesRead);
    size_t got = 0;
    ReadUpTo(fd, bytes.data(), bytes.size(), got);
    close(fd);
    out.digest = RecordDigest(bytes.data(), got);
    return true;
}

// Takes the digest from the caller, so the file just written is not read back.
bool RecordIdentityAfterWrite(const char* name, uint64_t digest, RecordIdentity& out) {
    out = RecordIdentity{};
    struct stat st;
    if (stat(name, &st) != 0) return false;
    Fill(st, out);
    out.digest = digest;
    return true;
}

bool RecordFileUnchanged(const RecordIdentity& known, const char* name) {
    struct stat st;
    // Errors other than ENOENT count as changed, which sends the save to a conflict copy.
    if (stat(name, &st) != 0) return errno == ENOENT;
    if (!known.present) return false;  // a file arrived where there was none
    RecordIdentity now;
    Fill(st, now);
    if (SameStat(known, now)) return true;
    // Touched, or copied over with the same bytes: nothing to lose.
    RecordIdentity read;
    // known is not renewed here, so a touched file is hashed again at each check until the next
    // save.
    return RecordIdentityOf(name, read) && read.present && read.size == known.size && read.digest == known.digest;
}
