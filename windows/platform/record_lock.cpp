// One game per record file, on Windows: an exclusive LockFileEx on the
// lock file beside the records, taken without waiting, and a named mutex
// of the records' full path, which stands in for the folder's lock of the
// Linux game: a game that cannot open the lock file (read-only folder, no
// permission) is still kept out by the mutex, and a game that gets neither
// refuses to start. Both go when the process ends, however it ends.
#include "records/record_lock.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cwctype>
#include <string>

#include "records/record_file.h"
#include "windows/platform/wide_path.h"

namespace {

enum LockOutcome { LOCKED, IN_USE, NOT_LOCKED };

constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

// The handle kept as a C runtime descriptor, which RecordLockRelease closes.
int Keep(HANDLE handle) { return _open_osfhandle(intptr_t(handle), _O_RDONLY); }

LockOutcome LockFile(RecordLock& lock) {
    const std::wstring name = Wide(lock.fileName);
    constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, kShare, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // An existing lock file that cannot be written still locks.
    if (file == INVALID_HANDLE_VALUE)
        file = CreateFileW(name.c_str(), GENERIC_READ, kShare, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        lock.fileError = ErrnoFromWindows(GetLastError());
        return NOT_LOCKED;
    }
    OVERLAPPED whole{};
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) {
        lock.fd = Keep(file);
        return LOCKED;
    }
    const DWORD error = GetLastError();
    CloseHandle(file);
    lock.fileError = ErrnoFromWindows(error);
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? IN_USE : NOT_LOCKED;
}

// Named after the records' full path, folded to one case as Windows' file
// names are, so two spellings of one file meet the same mutex.
LockOutcome LockByName(RecordLock& lock, const char* target) {
    wchar_t full[32768];
    const DWORD n = GetFullPathNameW(Wide(target).c_str(), 32768, full, nullptr);
    if (n == 0 || n >= 32768) return NOT_LOCKED;
    uint64_t h = kFnvOffset;
    for (DWORD i = 0; i < n; ++i) h = (h ^ uint64_t(towlower(full[i]))) * kFnvPrime;
    wchar_t name[64];
    swprintf(name, 64, L"Local\\torvel-records-%016llx", (unsigned long long)h);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
    if (!mutex) return NOT_LOCKED;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return IN_USE;
    }
    lock.folderFd = Keep(mutex);
    return LOCKED;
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
    const LockOutcome file = LockFile(lock);
    const LockOutcome named = LockByName(lock, target);
    if (file == IN_USE || named == IN_USE) {
        RecordLockRelease(lock);
        return RECORD_LOCK_IN_USE;
    }
    if (file == NOT_LOCKED && named == NOT_LOCKED) return RECORD_LOCK_NONE;
    return RECORD_LOCK_HELD;
}

void RecordLockRelease(RecordLock& lock) {
    if (lock.fd >= 0) _close(lock.fd);
    if (lock.folderFd >= 0) _close(lock.folderFd);
    lock.fd = -1;
    lock.folderFd = -1;
}
