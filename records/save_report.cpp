/*
 * Tells the player of failed saves on standard error and as a window notice, and remembers for
 * each kind of save whether it is failing and with which errno. ReportSave and
 * ReportLateScreenshotFailures both pass failures to Fail, which sets that memory in g_reports; a
 * later success given to ReportSave clears the failing flag and takes the notice away.
 * ReportSavingOff stands apart and leaves g_reports alone.
 */
#include "records/save_report.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "kit/desktop/notice.h"
#include "kit/files/screenshot_file.h"

namespace {

// A failed screenshot's notice stays about five seconds; a failed record
// save's until the records are saved.
constexpr int kScreenshotNoticeFrames = 300;

struct SaveReports {
    bool failing[SAVE_KIND_COUNT];
    int lastError[SAVE_KIND_COUNT];
} g_reports;

void Fail(SaveKind kind, int error, const char* path) {
    // Worked out before the two fields are overwritten. Ten saves in a row failing with ENOSPC
    // print one line, but a change to EACCES prints another; the notice is shown again each time.
    const bool alreadyTold = g_reports.failing[kind] && g_reports.lastError[kind] == error;
    g_reports.failing[kind] = true;
    g_reports.lastError[kind] = error;
    char notice[256];
    if (kind == SAVE_RECORDS) {
        if (!alreadyTold)
            std::fprintf(stderr, "torvel: cannot save the records to %s: %s; trying again at the next save\n", path,
                         std::strerror(error));
        std::snprintf(notice, sizeof notice, "Records not saved: %s (tried again at the next save)",
                      std::strerror(error));
        KitShowNotice(NOTICE_RECORDS, notice, kNoticeForever);
    } else {
        if (!alreadyTold)
            std::fprintf(stderr, "torvel: cannot save the screenshot %s: %s\n", path, std::strerror(error));
        std::snprintf(notice, sizeof notice, "Screenshot not saved: %s", std::strerror(error));
        KitShowNotice(NOTICE_SCREENSHOT, notice, kScreenshotNoticeFrames);
    }
}

}  // namespace

void ResetSaveReports() {
    std::memset(&g_reports, 0, sizeof g_reports);
    KitClearNotice(NOTICE_RECORDS);
    KitClearNotice(NOTICE_SCREENSHOT);
}

void ReportSave(SaveKind kind, bool ok, int error, const char* path) {
    if (!ok) {
        Fail(kind, error, path);
        return;
    }
    // ReportSavingOff sets no failing flag, so a success with no failure before it returns here
    // and leaves that lasting notice standing.
    if (!g_reports.failing[kind]) return;
    g_reports.failing[kind] = false;
    KitClearNotice(kind == SAVE_RECORDS ? NOTICE_RECORDS : NOTICE_SCREENSHOT);
    if (kind == SAVE_RECORDS) std::fprintf(stderr, "torvel: the records are saved again to %s\n", path);
}

void ReportSavingOff(const char* why) {
    std::fprintf(stderr, "%s\n", why);
    std::fprintf(stderr, "torvel: the records will not be saved in this session\n");
    KitShowNotice(NOTICE_RECORDS, "Records not saved in this session: the record file could not be read",
                  kNoticeForever);
}

void ReportLateScreenshotFailures() {
    int error = 0;
    char path[PATH_MAX];
    if (TakePngFailure(error, path, sizeof path)) Fail(SAVE_SCREENSHOT, error, path);
}
