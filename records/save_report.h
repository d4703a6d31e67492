// Saves that fail (no space, no permission, an I/O error) are told: once on
// standard error with the reason, until a save of the same kind succeeds
// again, and in the window as a small notice over the picture. Saves that
// succeed say nothing, so a game whose saves work is unchanged.
#pragma once

enum SaveKind { SAVE_RECORDS, SAVE_SCREENSHOT, SAVE_KIND_COUNT };

// Forgets earlier failures and their notices (at start-up).
void ResetSaveReports();
// The outcome of one save of path; error is the errno of a failure.
void ReportSave(SaveKind kind, bool ok, int error, const char* path);
// Records kept from saving for the whole session: said once, shown always.
void ReportSavingOff(const char* why);
// Tells a PNG screenshot that the kit could not write (they are written in
// the background); called once per frame.
void ReportLateScreenshotFailures();
