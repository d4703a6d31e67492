// All records of the game: one fixed-size image that is, byte for byte,
// the record file. Little-endian, no header; see the offsets checked below.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/kit.h"

constexpr int kRecordSlotCount = 100;
constexpr int HistoryCapacity = 101;
constexpr size_t kRecordFileSize = 327616;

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

// Fills the image from the file (up to its size; the rest is left as it is).
// False when the file cannot be opened.
bool RecordFileRead(RecordFile& records, const char* name);
// Replaces the file with the whole image: written to a temporary file beside
// it, flushed to disk, then renamed over it, so a failed or interrupted save
// leaves the previous file whole. False when the save failed.
bool RecordFileWrite(const RecordFile& records, const char* name);
