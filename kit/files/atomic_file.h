// Files replaced whole or not at all: the new content goes to a uniquely
// named temporary file beside the target, is flushed to disk and renamed
// over the target, and then the folder is flushed, so that neither a kill
// nor a power cut can leave a torn file under the target's name.
#pragma once

#include <sys/types.h>

#include <cstddef>

// Creates the temporary file for target (target + ".saving-XXXXXX", made
// unique) with the given permissions. The descriptor, or -1 with errno.
int AtomicFileBegin(const char* target, mode_t mode, char* temp, size_t tempSize);
// Flushes and closes fd, renames temp over target and flushes the folder.
// On failure the temporary file is removed and errno tells why.
bool AtomicFileCommit(int fd, const char* temp, const char* target);
// As AtomicFileCommit, but never replaces a file already under target:
// false with errno EEXIST then (the temporary file is removed).
bool AtomicFileCommitNew(int fd, const char* temp, const char* target);
// Closes fd and removes the temporary file, keeping errno.
void AtomicFileDiscard(int fd, const char* temp);
// Removes the temporary files a killed save left in folder (names ending in
// ".saving-" and six letters or digits). Only for a folder no other save
// can be writing to: the caller holds the records' lock.
void AtomicFileSweep(const char* folder);
// Writes all of the bytes (retrying short writes); false with errno.
bool WriteWhole(int fd, const void* bytes, size_t size);
// Reads up to size bytes, going on after interrupted reads: the count read,
// or -1 on a read error. got holds the bytes read before the end or error.
ssize_t ReadUpTo(int fd, unsigned char* data, size_t size, size_t& got);
