/*
 * Moves replays between memory and disk. ReadReplayFile loads a file whole and lets DecodeReplay
 * judge the bytes; KeepReplayFile encodes a replay, copies the file already there to its .prev
 * name, then replaces it. Both read through ReadWhole, and both writes of a save go through
 * WriteAtomically.
 */
#include "replay/replay_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "kit/files/atomic_file.h"

namespace {

// Reads a regular file whole, without blocking on a pipe in its place.
bool ReadWhole(const char* path, std::vector<uint8_t>& bytes, std::string& why) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat st;
    bool ok = fstat(fd, &st) == 0;
    if (!ok) why = std::strerror(errno);
    else if (!S_ISREG(st.st_mode)) why = "not a regular file", ok = false;
    else if (st.st_size > kMaxReplayFileBytes) why = "far too big for a replay", ok = false;
    if (ok) {
        bytes.resize(size_t(st.st_size));
        size_t got = 0;
        ok = ReadUpTo(fd, bytes.data(), bytes.size(), got) >= 0;
        if (!ok) why = std::strerror(errno);
        // A file that shrank after fstat gives fewer bytes; without this cut the zeros from the
        // first resize would pass as contents.
        bytes.resize(got);
    }
    close(fd);
    return ok;
}

bool WriteAtomically(const std::string& path, const void* bytes, size_t size) {
    char temp[4096];
    const int fd = AtomicFileBegin(path.c_str(), 0644, temp, sizeof temp);
    if (fd < 0) return false;
    if (!WriteWhole(fd, bytes, size)) {
        AtomicFileDiscard(fd, temp);
        return false;
    }
    return AtomicFileCommit(fd, temp, path.c_str());
}

}  // namespace

std::string ReplayPathForSlot(int slot, const int32_t* MDs) {
    // "DIF Lv.3 MD:10" as "DIF-Lv3-MD10": no spaces, dots or colons.
    std::string name;
    for (char c : SlotName(slot, MDs)) {
        if (c == ' ') name += '-';
        else if (c != '.' && c != ':') name += c;
    }
    return std::string(kReplayFolder) + "/" + name + kReplayExtension;
}

bool ReadReplayFile(const char* path, Replay& out, std::string& error) {
    std::vector<uint8_t> bytes;
    std::string why;
    // DecodeReplay fills out as it goes, so after false out may hold part of a replay and must not
    // be played.
    if (!ReadWhole(path, bytes, why) || !DecodeReplay(bytes.data(), bytes.size(), out, why)) {
        error = std::string(path) + ": " + why;
        return false;
    }
    return true;
}

bool KeepReplayFile(const std::string& path, const Replay& replay, std::string& error) {
    const std::vector<uint8_t> bytes = EncodeReplay(replay);
    const size_t slash = path.rfind('/');
    // The result is not checked, because mkdir fails with EEXIST on every save that finds the
    // folder already there.
    if (slash != std::string::npos) mkdir(path.substr(0, slash).c_str(), 0755);
    // The old best goes to .prev first, itself replaced whole, so that a
    // kill at any point leaves each name holding a whole replay.
    std::vector<uint8_t> old;
    std::string why;
    // With no readable file at path, as at a slot's first best, the copy is skipped and the new
    // replay is still written. A copy that fails ends the call before path is touched, so the old
    // best stays.
    if (ReadWhole(path.c_str(), old, why) && !WriteAtomically(path + kPreviousSuffix, old.data(), old.size())) {
        error = path + kPreviousSuffix + ": " + std::strerror(errno);
        return false;
    }
    if (!WriteAtomically(path, bytes.data(), bytes.size())) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
