// A record file's identity on Windows: the volume and file index (the
// inode's equivalent, which the C runtime's stat leaves at zero), the size
// and the last write time to 100 ns, from the file's own handle.
#include "records/record_identity.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <vector>

#include "kit/files/atomic_file.h"
#include "windows/platform/wide_path.h"

namespace {

constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;
constexpr size_t kMostBytesRead = 1 << 20;
constexpr uint64_t kTicksPerSecond = 10000000;  // FILETIME counts 100 ns

// The handle's identity; false (with errno) for anything but a file.
bool Fill(HANDLE file, RecordIdentity& out) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info)) {
        errno = ErrnoFromWindows(GetLastError());
        return false;
    }
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY || GetFileType(file) != FILE_TYPE_DISK) {
        errno = EINVAL;
        return false;
    }
    const uint64_t written = uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32 | info.ftLastWriteTime.dwLowDateTime;
    out.present = true;
    out.device = info.dwVolumeSerialNumber;
    out.inode = decltype(out.inode)(uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow);
    out.size = decltype(out.size)(uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow);
    out.modified.tv_sec = time_t(written / kTicksPerSecond);
    out.modified.tv_nsec = long(written % kTicksPerSecond * 100);
    return true;
}

// Opened to look only, never keeping anyone else from the file.
HANDLE OpenToLook(const char* name) {
    return CreateFileW(Wide(name).c_str(), FILE_READ_ATTRIBUTES | GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool Missing() {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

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
    const HANDLE file = OpenToLook(name);
    if (file == INVALID_HANDLE_VALUE) return Missing();
    if (!Fill(file, out)) {
        CloseHandle(file);
        out = RecordIdentity{};
        return false;
    }
    const int fd = _open_osfhandle(intptr_t(file), _O_RDONLY | _O_BINARY);
    std::vector<unsigned char> bytes(size_t(out.size) < kMostBytesRead ? size_t(out.size) : kMostBytesRead);
    size_t got = 0;
    ReadUpTo(fd, bytes.data(), bytes.size(), got);
    _close(fd);
    out.digest = RecordDigest(bytes.data(), got);
    return true;
}

bool RecordIdentityAfterWrite(const char* name, uint64_t digest, RecordIdentity& out) {
    out = RecordIdentity{};
    const HANDLE file = OpenToLook(name);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool ok = Fill(file, out);
    CloseHandle(file);
    out.digest = digest;
    return ok;
}

bool RecordFileUnchanged(const RecordIdentity& known, const char* name) {
    const HANDLE file = OpenToLook(name);
    if (file == INVALID_HANDLE_VALUE) return Missing();
    if (!known.present) {
        CloseHandle(file);
        return false;  // a file arrived where there was none
    }
    RecordIdentity now;
    const bool filled = Fill(file, now);
    CloseHandle(file);
    if (filled && SameStat(known, now)) return true;
    // Touched, or copied over with the same bytes: nothing to lose.
    RecordIdentity read;
    return RecordIdentityOf(name, read) && read.present && read.size == known.size && read.digest == known.digest;
}
