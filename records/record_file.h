// All records of the game: one fixed-size image that is, byte for byte,
// the record file. Little-endian, no header; see the offsets checked below.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/kit.h"

constexpr int kRecordSlotCount = 100;
constexpr int HistoryCapacity = 101;
constexpr size_t kRecordFileSize = 327616;
// The record file in the game's home folder, and the folder of the
// screenshots, which the records number.
constexpr const char* kRecordFileName = "最終飛行距離データ.torvel";
constexpr const char* kScreenshotFolder = "スクリーンショット";

struct RecordFile {
    double bestDistance[kRecordSlotCount];
    DateTime bestDate[kRecordSlotCount];
    int32_t bestPlayNumber[kRecordSlotCount];
    int32_t playCount[kRecordSlotCount];
    double distanceHistory[kRecordSlotCount][HistoryCapacity];
    DateTime playDate[kRecordSlotCount][HistoryCapacity];
    double totalDistance;
    int32_t historyOffset[kRecordSlotCount];
    int32_t screenshotCount;
    int32_t reserved;
};

// The image is written as it lies in memory, so its layout must be the file's.
static_assert(sizeof(DateTime) == 24, "DateTime is six int32");
static_assert(sizeof(RecordFile) == kRecordFileSize, "record file size");
static_assert(offsetof(RecordFile, bestDate) == 800, "bestDate offset");
static_assert(offsetof(RecordFile, bestPlayNumber) == 3200, "bestPlayNumber offset");
static_assert(offsetof(RecordFile, playCount) == 3600, "playCount offset");
static_assert(offsetof(RecordFile, distanceHistory) == 4000, "distanceHistory offset");
static_assert(offsetof(RecordFile, playDate) == 84800, "playDate offset");
static_assert(offsetof(RecordFile, totalDistance) == 327200, "totalDistance offset");
static_assert(offsetof(RecordFile, historyOffset) == 327208, "historyOffset offset");
static_assert(offsetof(RecordFile, screenshotCount) == 327608, "screenshotCount offset");
static_assert(offsetof(RecordFile, reserved) == 327612, "reserved offset");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the record file is little-endian");

// Slot of a play setting: 20 * mdIndex + 15 * actionRoll + levelFixed * level.
// Always 0..99, whatever the inputs.
int RecordSlotFor(int mdIndex, int actionRoll, int levelFixed, double level);

void CountPlay(RecordFile& records, int slot);
// Puts the ending play of the slot into its history window with the date now.
void AppendHistory(RecordFile& records, int slot, double distance);
// True when distance beats the slot's best strictly; then stores it with its
// play number and the date now.
bool UpdateBest(RecordFile& records, int slot, double distance);

// What reading the record file found.
enum RecordReadResult {
    RECORD_READ_LOADED,   // the file's bytes are in the image
    RECORD_READ_MISSING,  // no file (nor link) by that name: empty records
    RECORD_READ_REFUSED,  // something is there that cannot be read as records
};

// Fills the image from the file (up to its size; the rest is left as it is).
// The file is opened without blocking and only used when it is a regular
// file (a symbolic link is followed). When refused, why holds one line for
// the player: what is wrong, where, and what to do.
RecordReadResult RecordFileLoad(RecordFile& records, const char* name, char* why, size_t whySize);
// Replaces the file with the whole image: written to a uniquely named
// temporary file beside it, flushed to disk, renamed over it, then the
// folder flushed, so a failed or interrupted save leaves the previous file
// whole. A symbolic link is saved through: its target is replaced and the
// link stays. A read-only record file is not replaced. False when the save
// failed, with errno telling why.
bool RecordFileWrite(const RecordFile& records, const char* name);

// The file a save of name really replaces: name itself, or the end of the
// chain of symbolic links it starts. False (errno ELOOP or ENAMETOOLONG)
// when the chain does not end.
bool RecordFileTarget(const char* name, char* out, size_t outSize);
