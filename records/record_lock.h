// One game per record file: an advisory lock (flock) on a lock file beside
// the record file, held for the whole session. A second game started on the
// same records is refused at start-up; it would otherwise replace the
// records of the first with its own older copy at its next save.
#pragma once

enum RecordLockResult {
    RECORD_LOCK_HELD,    // this game holds the records until the lock is released
    RECORD_LOCK_IN_USE,  // another game holds them
    RECORD_LOCK_NONE,    // no lock file can be made (a read-only folder): nothing can be saved there either
};

struct RecordLock {
    int fd = -1;
};

// The lock file of a record file: beside the file that saves really replace
// (the target of a symbolic link), named after it with ".lock". The lock
// file stays when the game ends: removing it could let two games lock two
// different files of one name.
RecordLockResult RecordLockTake(RecordLock& lock, const char* recordFileName);
void RecordLockRelease(RecordLock& lock);
