// What the record file on disk was when this game last read or wrote it, so
// that a file put there by something else (a synced folder, a restored
// backup, another computer's copy) is noticed before a save would replace it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>

struct RecordIdentity {
    bool present = false;  // false: there was no file
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    uint64_t digest = 0;  // of the file's bytes
};

uint64_t RecordDigest(const void* bytes, size_t size);
// The identity of the file name leads to (links followed), read without
// blocking. False when it cannot be told (not a regular file, unreadable).
bool RecordIdentityOf(const char* name, RecordIdentity& out);
// After this game wrote size bytes with the given digest under name.
bool RecordIdentityAfterWrite(const char* name, uint64_t digest, RecordIdentity& out);
// True when the file is what it was: the same file untouched, or a file of
// the very same bytes. A file that went away counts as unchanged (saving
// puts it back; nothing of anyone's is lost).
bool RecordFileUnchanged(const RecordIdentity& known, const char* name);
