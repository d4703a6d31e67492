#include "records/record_keeping.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "kit/desktop/notice.h"
#include "kit/trace.h"
#include "kit/files/atomic_file.h"
#include "records/record_copies.h"
#include "records/record_identity.h"
#include "records/record_lock.h"
#include "records/save_report.h"

namespace {

constexpr size_t kWhyBytes = PATH_MAX + 256;

// The notice that tells of a conflict copy stays about ten seconds.
constexpr int kConflictNoticeFrames = 600;

struct RecordKeeping {
    RecordLock lock;
    bool savingOff = false;
    // The record file as this game last read or wrote it.
    RecordIdentity known;
    // Set when the file was changed behind the game's back: the game's saves
    // go to its conflict copy until the newer file is taken up.
    bool conflict = false;
    char conflictCopy[PATH_MAX] = {};
    // The last save failed: tried again at the end.
    bool unsaved = false;
    // The file was of the wrong size: copied as it is before the first save
    // cuts or fills it.
    bool backupFirst = false;
} g_keeping;

void TellConflict(const char* name) {
    std::fprintf(stderr,
                 "torvel: the record file %s was changed by something else while the game ran; it is kept as it is, "
                 "this game's records are saved beside it as %s, and the game goes on with the file's records from "
                 "the next screen\n",
                 name, g_keeping.conflictCopy);
    char notice[PATH_MAX + 64];
    const char* slash = std::strrchr(g_keeping.conflictCopy, '/');
    std::snprintf(notice, sizeof notice, "Record file changed outside the game; this game's records: %s",
                  slash ? slash + 1 : g_keeping.conflictCopy);
    KitShowNotice(NOTICE_RECORDS, notice, kConflictNoticeFrames);
}

// Saves beside a record file that changed behind the game's back.
bool SaveConflictCopy(const RecordFile& records, const char* fileName) {
    if (g_keeping.conflict) {
        // The copy is this game's own: each later save replaces it.
        const bool ok = RecordFileWrite(records, g_keeping.conflictCopy);
        ReportSave(SAVE_RECORDS, ok, errno, g_keeping.conflictCopy);
        return ok;
    }
    char written[PATH_MAX];
    if (!WriteConflictCopy(records, fileName, written, sizeof written)) {
        ReportSave(SAVE_RECORDS, false, errno, fileName);
        return false;
    }
    g_keeping.conflict = true;
    std::snprintf(g_keeping.conflictCopy, sizeof g_keeping.conflictCopy, "%s", written);
    TellConflict(fileName);
    return true;
}

}  // namespace

bool ClaimRecordFile(const char* name, char* refusal, size_t refusalSize) {
    const RecordLockResult lock = RecordLockTake(g_keeping.lock, name);
    const bool held = lock == RECORD_LOCK_HELD;
    if (lock == RECORD_LOCK_IN_USE) {
        char cwd[PATH_MAX];
        std::snprintf(refusal, refusalSize,
                      "torvel: the records %s in %s are in use by another game; close that game, then start again",
                      name, getcwd(cwd, sizeof cwd) ? cwd : ".");
        return false;
    }
    if (lock == RECORD_LOCK_NONE) {
        char cwd[PATH_MAX];
        const char* folder = getcwd(cwd, sizeof cwd) ? cwd : ".";
        const char* lockName = g_keeping.lock.fileName[0] ? g_keeping.lock.fileName : name;
        std::snprintf(refusal, refusalSize,
                      "torvel: cannot lock the records %s in %s: the lock file %s%s%s cannot be used (%s) nor its "
                      "folder locked; remove that file or make it and its folder readable, then start again",
                      name, folder, lockName[0] == '/' ? "" : folder, lockName[0] == '/' ? "" : "/", lockName,
                      std::strerror(g_keeping.lock.fileError));
        return false;
    }
    // The check reads into an image of its own: the game's is filled at
    // its place in the start-up.
    static RecordFile probe;
    char why[kWhyBytes];
    if (RecordFileLoad(probe, name, why, sizeof why) == RECORD_READ_REFUSED) {
        std::snprintf(refusal, refusalSize, "%s", why);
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
    g_keeping.conflict = false;
    g_keeping.unsaved = false;
    g_keeping.savingOff = RecordFileLoad(records, kRecordFileName, why, sizeof why) == RECORD_READ_REFUSED;
    if (g_keeping.savingOff) ReportSavingOff(why);
    else if (!RecordIdentityOf(kRecordFileName, g_keeping.known)) g_keeping.known = RecordIdentity{};
    g_keeping.backupFirst = g_keeping.known.present && g_keeping.known.size != off_t(kRecordFileSize);
    if (g_keeping.backupFirst)
        std::fprintf(stderr,
                     "torvel: the record file %s is %lld bytes, not %zu: it is read as far as it goes, and kept as "
                     "%s.bak before the first save\n",
                     kRecordFileName, (long long)g_keeping.known.size, kRecordFileSize, kRecordFileName);
}

namespace {

// Before the first save over a record file of the wrong size.
bool BackUpFirst(const char* fileName) {
    if (!g_keeping.backupFirst) return true;
    char written[PATH_MAX];
    if (!WriteBackupCopy(fileName, written, sizeof written)) return false;
    g_keeping.backupFirst = false;
    return true;
}

}  // namespace

bool SaveRecords(const RecordFile& records, const char* fileName) {
    if (!fileName) {
        // A replay's own records, kept in memory: its save points are
        // traced as in the run it replays, and nothing is written.
        KitTrace(TRACE_RECORD_WRITE, nullptr);
        return true;
    }
    if (g_keeping.savingOff) return false;
    bool ok;
    if (g_keeping.conflict || !RecordFileUnchanged(g_keeping.known, fileName)) {
        ok = SaveConflictCopy(records, fileName);
    } else {
        ok = BackUpFirst(fileName) && RecordFileWrite(records, fileName);
        const int error = errno;
        if (ok) RecordIdentityAfterWrite(fileName, RecordDigest(&records, kRecordFileSize), g_keeping.known);
        ReportSave(SAVE_RECORDS, ok, error, fileName);
    }
    g_keeping.unsaved = !ok;
    return ok;
}

void TakeUpNewerRecords(RecordFile& records) {
    if (!g_keeping.conflict) return;
    // Read as at start-up: into an empty image, up to the file's size.
    static RecordFile newer;
    std::memset(&newer, 0, sizeof newer);
    char why[kWhyBytes];
    if (RecordFileLoad(newer, kRecordFileName, why, sizeof why) == RECORD_READ_REFUSED) return;
    RecordIdentity identity;
    if (!RecordIdentityOf(kRecordFileName, identity)) return;
    records = newer;
    g_keeping.known = identity;
    g_keeping.backupFirst = identity.present && identity.size != off_t(kRecordFileSize);
    g_keeping.conflict = false;
    std::fprintf(stderr, "torvel: the game goes on with the records in %s; this game's are kept in %s\n",
                 kRecordFileName, g_keeping.conflictCopy);
}

bool FinishRecords(const RecordFile& records) {
    if (!g_keeping.unsaved || g_keeping.savingOff) return true;
    // A record file the player made read-only is meant to stay as it is.
    if (!g_keeping.conflict && access(kRecordFileName, F_OK) == 0 && access(kRecordFileName, W_OK) != 0) return true;
    const char* name = g_keeping.conflict ? g_keeping.conflictCopy : kRecordFileName;
    if (SaveRecords(records, kRecordFileName)) {
        std::fprintf(stderr, "torvel: the records are saved to %s at the end\n", name);
        return true;
    }
    const int error = errno;
    char rescue[PATH_MAX];
    if (WriteRescueCopy(records, rescue, sizeof rescue)) {
        std::fprintf(stderr,
                     "torvel: the records could not be saved to %s (%s); they are kept in %s: copy that file over "
                     "%s to keep them\n",
                     name, std::strerror(error), rescue, name);
    } else {
        char folder[PATH_MAX];
        RescueFolder(folder, sizeof folder);
        std::fprintf(stderr,
                     "torvel: the records of this session are lost: they could not be saved to %s (%s) nor kept in "
                     "%s (%s)\n",
                     name, std::strerror(error), folder[0] ? folder : "a rescue folder", std::strerror(errno));
    }
    return false;
}
