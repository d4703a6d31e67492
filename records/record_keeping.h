// The record file through one session: claimed before the game starts,
// loaded at start-up, saved at every save point. Records that could not be
// read are never replaced.
#pragma once

#include "records/record_file.h"

// Before anything runs: takes the record file's lock and checks that a file
// found there can be read. False, after one line on standard error saying
// what, where and what to do, when the game must not start: another game
// has the records, or they exist but cannot be read.
bool ClaimRecordFile(const char* name);
// Lets the next game have the records (at the end of the session).
void ReleaseRecordFile();

// The start-up load of kRecordFileName. Should the file have turned
// unreadable since it was claimed, saving stays off for the session.
void LoadRecords(RecordFile& records);
// Saves the record image to the record file at a save point. A failed save
// is told (save_report.h) and tried again at the next save point.
bool SaveRecords(const RecordFile& records, const char* fileName);
