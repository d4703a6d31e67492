#include "records/record_keeping.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "kit/files/atomic_file.h"
#include "records/record_lock.h"
#include "records/save_report.h"

namespace {

constexpr size_t kWhyBytes = PATH_MAX + 256;

struct RecordKeeping {
    RecordLock lock;
    bool savingOff = false;
} g_keeping;

}  // namespace

bool ClaimRecordFile(const char* name) {
    const RecordLockResult lock = RecordLockTake(g_keeping.lock, name);
    const bool held = lock == RECORD_LOCK_HELD;
    if (lock == RECORD_LOCK_IN_USE) {
        char cwd[PATH_MAX];
        std::fprintf(stderr,
                     "torvel: the records %s in %s are in use by another game; close that game, then start again\n",
                     name, getcwd(cwd, sizeof cwd) ? cwd : ".");
        return false;
    }
    // The check reads into an image of its own: the game's is filled at
    // its place in the start-up.
    static RecordFile probe;
    char why[kWhyBytes];
    if (RecordFileLoad(probe, name, why, sizeof why) == RECORD_READ_REFUSED) {
        std::fprintf(stderr, "%s\n", why);
        ReleaseRecordFile();
        return false;
    }
    // With the records ours, whatever a killed game left half-written beside
    // them or among the screenshots can go.
    if (held) {
        char target[PATH_MAX];
        if (RecordFileTarget(name, target, sizeof target)) {
            char* slash = std::strrchr(target, '/');
            if (slash) *slash = 0;
            AtomicFileSweep(slash ? target : ".");
        }
        AtomicFileSweep(kScreenshotFolder);
    }
    return true;
}

void ReleaseRecordFile() { RecordLockRelease(g_keeping.lock); }

void LoadRecords(RecordFile& records) {
    ResetSaveReports();
    char why[kWhyBytes];
    g_keeping.savingOff = RecordFileLoad(records, kRecordFileName, why, sizeof why) == RECORD_READ_REFUSED;
    if (g_keeping.savingOff) ReportSavingOff(why);
}

bool SaveRecords(const RecordFile& records, const char* fileName) {
    if (g_keeping.savingOff) return false;
    const bool ok = RecordFileWrite(records, fileName);
    ReportSave(SAVE_RECORDS, ok, errno, fileName);
    return ok;
}
