#include "records/record_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "kit/trace.h"

namespace {

bool ValidSlot(int slot) { return slot >= 0 && slot < kRecordSlotCount; }

DateTime Now() {
    DateTime d{};
    GetLocalDateTime(&d);
    return d;
}

bool WriteAll(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

}  // namespace

int RecordSlotFor(int mdIndex, int actionRoll, int levelFixed, double level) {
    // level is truncated toward zero; anything outside 0..10 would leave the
    // slot table, so it is kept inside.
    int whole = std::isfinite(level) ? int(std::fmax(0.0, std::fmin(10.0, level))) : 0;
    int slot = 20 * mdIndex + 15 * actionRoll + levelFixed * whole;
    return ValidSlot(slot) ? slot : 0;
}

void CountPlay(RecordFile& records, int slot) {
    if (!ValidSlot(slot)) return;
    if (records.playCount[slot] < INT_MAX) records.playCount[slot] += 1;
}

void AppendHistory(RecordFile& records, int slot, double distance) {
    if (!ValidSlot(slot)) return;
    const int count = records.playCount[slot];
    if (count > 100) {
        memmove(&records.distanceHistory[slot][0], &records.distanceHistory[slot][1], 100 * sizeof(double));
        memmove(&records.playDate[slot][0], &records.playDate[slot][1], 100 * sizeof(DateTime));
        records.playDate[slot][100] = Now();
        records.distanceHistory[slot][100] = distance;
        if (records.historyOffset[slot] < INT_MAX) records.historyOffset[slot] += 1;
    } else if (count >= 0) {
        // A negative count only comes from a damaged file: there is no
        // window place for it, so the play is not put into the history.
        records.distanceHistory[slot][count] = distance;
        records.playDate[slot][count] = Now();
    }
}

bool UpdateBest(RecordFile& records, int slot, double distance) {
    if (!ValidSlot(slot)) return false;
    if (!(distance > records.bestDistance[slot])) return false;
    records.bestDistance[slot] = distance;
    records.bestPlayNumber[slot] = records.playCount[slot];
    records.bestDate[slot] = Now();
    return true;
}

bool RecordFileRead(RecordFile& records, const char* name) {
    FILE* f = fopen(name, "rb");
    if (!f) return false;
    size_t got = fread(&records, 1, kRecordFileSize, f);
    (void)got;  // a short file fills what it has; the rest stays as it was
    fclose(f);
    return true;
}

bool RecordFileWrite(const RecordFile& records, const char* name) {
    KitTrace(TRACE_RECORD_WRITE, nullptr);
    char temp[1024];
    if (snprintf(temp, sizeof temp, "%s.saving", name) >= int(sizeof temp)) return false;
    int fd = open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, reinterpret_cast<const unsigned char*>(&records), kRecordFileSize);
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (ok) ok = rename(temp, name) == 0;
    if (!ok) unlink(temp);
    return ok;
}
