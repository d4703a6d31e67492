// The record file through one session: claimed before the game starts,
// loaded at start-up, saved at every save point. Records that could not be
// read are never replaced.
#pragma once

#include <climits>
#include <cstddef>

#include "records/record_file.h"

// The room a refusal of ClaimRecordFile needs: a path and its reason.
constexpr size_t kRecordRefusalBytes = PATH_MAX * 3 + 512;

// Before anything runs: takes the record file's lock and checks that a file
// found there can be read. False, with one line in refusal saying what,
// where and what to do ("torvel: ...", for the caller to tell), when the
// game must not start: another game has the records, or they exist but
// cannot be read.
bool ClaimRecordFile(const char* name, char* refusal, size_t refusalSize);
// Lets the next game have the records (at the end of the session).
void ReleaseRecordFile();

// The start-up load of kRecordFileName. Should the file have turned
// unreadable since it was claimed, saving stays off for the session.
void LoadRecords(RecordFile& records);
// Saves the record image to the record file at a save point. A failed save
// is told (save_report.h) and tried again at the next save point.
// A record file that changed since this game last read or wrote it (other
// than to the same bytes) is never replaced: the image goes to a conflict
// copy beside it (record_copies.h), said on standard error and in the
// window, and later saves replace that copy until the newer file is taken
// up by TakeUpNewerRecords. No file name: the records of a replay, which
// are never written.
bool SaveRecords(const RecordFile& records, const char* fileName);
// After a conflict, at the next change of screen: the image becomes the
// newer file's records (read as at start-up), and saves go to the record
// file again. Taken up between screens so that no screen shows records
// that change under it. Does nothing when there was no conflict.
void TakeUpNewerRecords(RecordFile& records);
// At the end of the session: a save that is still failing is tried once
// more; if it fails again the image is written to a rescue copy and where
// is said on standard error. False when the last records were not saved
// where they belong (the game then exits non-zero).
bool FinishRecords(const RecordFile& records);
