// Copies of the game's record image written somewhere other than the record
// file, when the record file must not or cannot take it: beside it when the
// file was changed behind the game's back, or in the player's state folder
// when the game ends with its records unsaved. Each copy gets a new name
// (the time, then -2, -3 ... when taken) and never replaces a file.
#pragma once

#include <cstddef>

#include "records/record_file.h"

// name + ".conflict-YYYYMMDD-hhmmss" beside name. False with errno.
bool WriteConflictCopy(const RecordFile& records, const char* name, char* written, size_t writtenSize);
// The file under name, byte for byte, as name + ".bak" (or ".bak-" and the
// time when that is taken). False with errno.
bool WriteBackupCopy(const char* name, char* written, size_t writtenSize);
// The folder rescue copies go to: $XDG_STATE_HOME/torvel/rescue, else
// $XDG_DATA_HOME/torvel/rescue, else ~/.local/state/torvel/rescue ("" when
// there is no home to say).
void RescueFolder(char* out, size_t outSize);
// kRecordFileName + ".rescue-YYYYMMDD-hhmmss" in the rescue folder (made
// when missing). False with errno.
bool WriteRescueCopy(const RecordFile& records, char* written, size_t writtenSize);
