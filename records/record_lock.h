// One game per record file: an advisory lock (flock) on a lock file beside
// the record file and on the folder that holds it, held for the whole
// session. A second game started on the
// same records is refused at start-up; it would otherwise replace the
// records of the first with its own older copy at its next save.
#pragma once

#include <climits>

enum RecordLockResult {
    RECORD_LOCK_HELD,    // this game holds the records until the lock is released
    RECORD_LOCK_IN_USE,  // another game holds them
    RECORD_LOCK_NONE,    // no lock can be taken at all: the game must not start
};

struct RecordLock {
    int fd = -1;
    int folderFd = -1;
    char fileName[PATH_MAX + 8] = {};  // the lock file
    int fileError = 0;                 // why the lock file was not locked
};

// The lock file of a record file: beside the file that saves really replace
// (the target of a symbolic link), named after it with ".lock". The lock
// file stays when the game ends: removing it could let two games lock two
// different files of one name.
RecordLockResult RecordLockTake(RecordLock& lock, const char* recordFileName);
void RecordLockRelease(RecordLock& lock);
