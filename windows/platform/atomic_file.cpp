// Whole-or-nothing saves on Windows: the temporary file is created
// exclusively beside the target, flushed to the disk (FlushFileBuffers, by
// way of _commit) and moved over the target with MoveFileExW, replacing it
// with write-through, so the move itself is on the disk when it returns.
// NTFS has no folder flush to ask for: the write-through move is its
// equivalent. A read-only target is never replaced (the move is refused).
#include "kit/files/atomic_file.h"

#include <windows.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "windows/platform/wide_path.h"

namespace {

constexpr const char* kTempMark = ".saving-";
constexpr size_t kUniqueLength = 6;
constexpr int kNameTries = 100;
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

bool IsTemporaryName(const char* name) {
    const size_t length = strlen(name), mark = strlen(kTempMark);
    if (length <= mark + kUniqueLength) return false;
    const char* unique = name + length - kUniqueLength;
    if (strncmp(unique - mark, kTempMark, mark) != 0) return false;
    for (size_t i = 0; i < kUniqueLength; ++i)
        if (!isalnum(static_cast<unsigned char>(unique[i]))) return false;
    return true;
}

// Six letters that differ between tries, processes and moments.
void FillUnique(char* at, unsigned long long seed) {
    for (size_t i = 0; i < kUniqueLength; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        at[i] = kLetters[(seed >> 33) % (sizeof kLetters - 1)];
    }
}

bool Moved(const char* temp, const char* target, DWORD flags) {
    if (MoveFileExW(Wide(temp).c_str(), Wide(target).c_str(), flags | MOVEFILE_WRITE_THROUGH)) return true;
    const int error = ErrnoFromWindows(GetLastError());
    _wunlink(Wide(temp).c_str());
    errno = error;
    return false;
}

bool FlushAndClose(int fd, const char* temp) {
    if (_commit(fd) != 0) {
        AtomicFileDiscard(fd, temp);
        return false;
    }
    if (_close(fd) != 0) {
        const int error = errno;
        _wunlink(Wide(temp).c_str());
        errno = error;
        return false;
    }
    return true;
}

}  // namespace

ssize_t ReadUpTo(int fd, unsigned char* data, size_t size, size_t& got) {
    got = 0;
    while (got < size) {
        const size_t chunk = size - got < (1u << 30) ? size - got : (1u << 30);
        const int n = _read(fd, data + got, unsigned(chunk));
        if (n < 0) return -1;
        if (n == 0) break;
        got += size_t(n);
    }
    return ssize_t(got);
}

bool WriteWhole(int fd, const void* bytes, size_t size) {
    const unsigned char* data = static_cast<const unsigned char*>(bytes);
    while (size > 0) {
        const size_t chunk = size < (1u << 30) ? size : (1u << 30);
        const int n = _write(fd, data, unsigned(chunk));
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

int AtomicFileBegin(const char* target, mode_t, char* temp, size_t tempSize) {
    const int length = snprintf(temp, tempSize, "%s%sXXXXXX", target, kTempMark);
    if (length >= int(tempSize)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const unsigned long long seed = (unsigned long long)now.QuadPart ^ (GetCurrentProcessId() * 0x9E3779B97F4A7C15ull);
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        FillUnique(temp + length - kUniqueLength, seed + attempt);
        // Shared for reading and writing, so the game may read it back as
        // on Linux; binary, so no byte of the image is translated.
        const int fd = _wopen(Wide(temp).c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                              _S_IREAD | _S_IWRITE);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

bool AtomicFileCommit(int fd, const char* temp, const char* target) {
    return FlushAndClose(fd, temp) && Moved(temp, target, MOVEFILE_REPLACE_EXISTING);
}

bool AtomicFileCommitNew(int fd, const char* temp, const char* target) {
    // Without REPLACE_EXISTING the move fails where a name is.
    return FlushAndClose(fd, temp) && Moved(temp, target, 0);
}

void AtomicFileSweep(const char* folder) {
    const std::wstring base = Wide(folder) + L"\\";
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileW((base + L"*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const bool plain = !(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
        if (plain && IsTemporaryName(Utf8(found.cFileName).c_str())) DeleteFileW((base + found.cFileName).c_str());
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

void AtomicFileDiscard(int fd, const char* temp) {
    const int error = errno;
    if (fd >= 0) _close(fd);
    _wunlink(Wide(temp).c_str());
    errno = error;
}
