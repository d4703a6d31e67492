// The record file: its exact bytes, the history window, bests, and loading
// and saving under damage and failure.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "kit/backends/virtual_backend.h"
#include "records/record_file.h"
#include "tests/support/game_fixture.h"

namespace {

// Little-endian encoders written independently of the RecordFile struct.
void Put32(std::string& b, size_t at, int32_t v) {
    // The cast to unsigned comes first so that shifting a negative value is well defined and keeps
    // its two's complement bits: -5 becomes FB FF FF FF. Nothing is grown here, so the buffer must
    // already reach at + 4.
    for (int i = 0; i < 4; ++i) b[at + i] = char((uint32_t(v) >> (8 * i)) & 0xFF);
}
void PutDouble(std::string& b, size_t at, double v) {
    uint64_t u;
    // Copies the bit pattern of the double; a cast would convert the number instead.
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i) b[at + i] = char((u >> (8 * i)) & 0xFF);
}
// A date takes 24 bytes, six 32-bit fields from year to second, which is where the date strides of
// 24 and 2424 (101 dates) come from.
void PutDate(std::string& b, size_t at, const DateTime& d) {
    const int32_t f[6] = {d.year, d.month, d.day, d.hour, d.minute, d.second};
    for (int i = 0; i < 6; ++i) Put32(b, at + 4 * i, f[i]);
}

// The raw memory of the struct, to be compared with what a save puts on disk.
std::string Bytes(const RecordFile& r) { return std::string(reinterpret_cast<const char*>(&r), sizeof r); }

void WriteFile(const std::string& name, const std::string& bytes) {
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before a test loads it.
    std::ofstream(name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// The kit gives the record operations their dates, so they run with a
// virtual clock at a known time.
class RecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        VirtualBackend::Options o;
        // Must stay equal to kStart, which the best-distance test compares against.
        o.start = DateTime{2026, 3, 4, 5, 6, 7};
        run = std::make_unique<GameRun>(o);
        r = std::make_unique<RecordFile>();
        std::memset(r.get(), 0, sizeof *r);
    }
    // Declared first, so it is destroyed last, after the run and the records.
    TempWorkFolder folder;
    std::unique_ptr<GameRun> run;
    std::unique_ptr<RecordFile> r;
};

const DateTime kStart{2026, 3, 4, 5, 6, 7};

}  // namespace

TEST_F(RecordsTest, EveryFieldLandsAtItsOffset) {
    // Distinct values in every field, then the bytes compared with a buffer
    // built from the offsets alone.
    std::string expected(kRecordFileSize, '\0');
    for (int s = 0; s < 100; ++s) {
        r->bestDistance[s] = 1000.5 + s;
        PutDouble(expected, 8 * s, 1000.5 + s);
        // Days stay within 1 to 28, so every date is valid in any month. Slot 99 gives 2099-04-16
        // 03:39:33.
        DateTime d{2000 + s, 1 + s % 12, 1 + s % 28, s % 24, s % 60, (s * 7) % 60};
        r->bestDate[s] = d;
        PutDate(expected, 800 + 24 * s, d);
        r->bestPlayNumber[s] = 7 * s + 1;
        Put32(expected, 3200 + 4 * s, 7 * s + 1);
        r->playCount[s] = 11 * s + 3;
        Put32(expected, 3600 + 4 * s, 11 * s + 3);
        for (int i = 0; i < 101; ++i) {
            r->distanceHistory[s][i] = s * 1000 + i + 0.25;
            // Each slot has 101 doubles, 808 bytes. A hundred slots from 4000 end at 84800, where
            // the play dates begin; those take 100 * 2424 bytes and end at 327200, the total
            // distance.
            PutDouble(expected, 4000 + 808 * s + 8 * i, s * 1000 + i + 0.25);
            DateTime p{1990 + i, 1 + i % 12, 1 + s % 28, i % 24, s % 60, i % 60};
            r->playDate[s][i] = p;
            PutDate(expected, 84800 + 2424 * s + 24 * i, p);
        }
        // Negative values check the sign bits as well: slot 0 holds -5.
        r->historyOffset[s] = -s - 5;
        Put32(expected, 327208 + 4 * s, -s - 5);
    }
    r->totalDistance = 123456.789;
    PutDouble(expected, 327200, 123456.789);
    r->screenshotCount = 42;
    Put32(expected, 327608, 42);
    r->reserved = 0x5A5A1234;
    Put32(expected, 327612, 0x5A5A1234);

    ASSERT_TRUE(RecordFileWrite(*r, "rec.bin"));
    EXPECT_TRUE(folder.read("rec.bin") == expected) << "the saved bytes differ from the offsets";
}

TEST_F(RecordsTest, SlotsOfEveryPlaySetting) {
    // The expected slots are 20 per md, plus 15 when action is set, plus the whole part of level
    // when fixed is set: md 1 at level 3.9 gives 20 + 3 = 23. Without fixed the level has no
    // effect, so level 7 still gives slot 0.
    struct Case {
        int md, action, fixed;
        double level;
        int slot;
    } cases[] = {
        {0, 0, 0, 1, 0},   {0, 0, 0, 7, 0},   {0, 1, 0, 10, 15}, {0, 0, 1, 1, 1},
        {0, 0, 1, 10, 10}, {1, 0, 0, 1, 20},  {2, 0, 1, 5, 45},  {3, 1, 0, 3, 75},
        {3, 0, 1, 10, 70}, {1, 0, 1, 3.9, 23},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecordSlotFor(c.md, c.action, c.fixed, c.level), c.slot)
            << c.md << " " << c.action << " " << c.fixed << " " << c.level;
}

TEST_F(RecordsTest, HistoryWindowShiftsFromThe101stPlay) {
    const int s = 40;
    for (int play = 1; play <= 100; ++play) {
        CountPlay(*r, s);
        AppendHistory(*r, s, play * 10.0);
    }
    // While the offset is 0 the index equals the play number, so play 100 sits at the last index
    // and index 0 is still unused.
    EXPECT_EQ(r->distanceHistory[s][100], 1000.0);
    EXPECT_EQ(r->distanceHistory[s][0], 0.0);
    EXPECT_EQ(r->historyOffset[s], 0);

    CountPlay(*r, s);
    AppendHistory(*r, s, 1010.0);
    EXPECT_EQ(r->historyOffset[s], 1);
    EXPECT_EQ(r->distanceHistory[s][0], 10.0);  // play 1 at index 0
    EXPECT_EQ(r->distanceHistory[s][100], 1010.0);
    EXPECT_EQ(r->playDate[s][100].year, 2026);

    CountPlay(*r, s);
    AppendHistory(*r, s, 1020.0);
    EXPECT_EQ(r->historyOffset[s], 2);
    // Index i holds play i + offset. With offset 2, index 0 is play 2 (20.0) and index 100 is play
    // 102 (1020.0).
    for (int i = 0; i <= 100; ++i) EXPECT_EQ(r->distanceHistory[s][i], (i + 2) * 10.0) << i;
    EXPECT_EQ(r->playCount[s], 102);
}

TEST_F(RecordsTest, OnlyAStrictlyLongerDistanceIsANewBest) {
    const int s = 15;
    CountPlay(*r, s);
    EXPECT_TRUE(UpdateBest(*r, s, 123.45));
    EXPECT_EQ(r->bestPlayNumber[s], 1);
    EXPECT_EQ(r->bestDate[s].year, kStart.year);
    EXPECT_EQ(r->bestDate[s].second, kStart.second);

    CountPlay(*r, s);
    r->bestDate[s].year = 1999;  // marks the old date
    // An equal distance is no new best: the number stays 1 although two plays are counted, and the
    // marked date is untouched.
    EXPECT_FALSE(UpdateBest(*r, s, 123.45));
    EXPECT_EQ(r->bestPlayNumber[s], 1);
    EXPECT_EQ(r->bestDate[s].year, 1999);
    EXPECT_FALSE(UpdateBest(*r, s, 0.0));
    EXPECT_TRUE(UpdateBest(*r, s, 123.46));
    EXPECT_EQ(r->bestPlayNumber[s], 2);
}

TEST_F(RecordsTest, DamagedCountsNeverWriteOutsideTheSlot) {
    // A negative count, the largest count and an offset about to overflow.
    r->playCount[3] = -5;
    // Used directly as an index, -5 would land on entry 96 of slot 2, which is checked below.
    AppendHistory(*r, 3, 9.0);
    CountPlay(*r, 3);
    EXPECT_EQ(r->playCount[3], -4);
    r->playCount[4] = 2147483647;
    r->historyOffset[4] = 2147483647;
    CountPlay(*r, 4);
    AppendHistory(*r, 4, 5.0);
    // Both numbers stay at the largest value, since adding one would overflow a signed integer.
    EXPECT_EQ(r->playCount[4], 2147483647);
    EXPECT_EQ(r->historyOffset[4], 2147483647);
    EXPECT_EQ(r->distanceHistory[4][100], 5.0);
    // Nothing spilled into neighbouring slots.
    for (int i = 0; i < 101; ++i) {
        EXPECT_EQ(r->distanceHistory[2][i], 0.0);
        EXPECT_EQ(r->distanceHistory[5][i], 0.0);
    }
}

TEST_F(RecordsTest, LoadingShortLongAndMissingFiles) {
    std::string full(kRecordFileSize, '\0');
    PutDouble(full, 0, 77.0);
    // The counter lies near the end of the file, so the 100-byte case keeps the first distance but
    // must load this as 0.
    Put32(full, 327608, 9);

    struct Case {
        const char* name;
        std::string bytes;
        bool exists;
        double best0;
        int32_t shots;
    } cases[] = {
        {"missing", "", false, 0.0, 0},
        {"short", full.substr(0, 100), true, 77.0, 0},
        {"exact", full, true, 77.0, 9},
        {"long", full + std::string(5000, '\x7f'), true, 77.0, 9},
    };
    for (const Case& c : cases) {
        // Clears what the previous case loaded, so a value left from it cannot satisfy the checks.
        std::memset(r.get(), 0, sizeof *r);
        if (c.exists) WriteFile(c.name, c.bytes);
        char why[256] = "";
        EXPECT_EQ(RecordFileLoad(*r, c.name, why, sizeof why), c.exists ? RECORD_READ_LOADED : RECORD_READ_MISSING)
            << c.name << ": " << why;
        EXPECT_EQ(r->bestDistance[0], c.best0) << c.name;
        EXPECT_EQ(r->screenshotCount, c.shots) << c.name;
        if (c.exists) {
            // Saving what was loaded brings the file to the exact size: the short one grows and
            // the long one loses its tail.
            ASSERT_TRUE(RecordFileWrite(*r, c.name));
            EXPECT_EQ(folder.read(c.name).size(), kRecordFileSize) << c.name;
        }
    }
}

TEST_F(RecordsTest, FailedSaveKeepsThePreviousFileWhole) {
    r->totalDistance = 1.0;
    ASSERT_TRUE(RecordFileWrite(*r, "rec.bin"));
    const std::string before = folder.read("rec.bin");

    // A folder that cannot be written: the save fails, the file survives.
    ASSERT_EQ(chmod(folder.path().c_str(), 0555), 0);
    // A changed value makes the new image differ from the old, so an overwritten file would show.
    r->totalDistance = 2.0;
    const bool saved = RecordFileWrite(*r, "rec.bin");
    // Write permission returns before any check, because the save below needs it.
    chmod(folder.path().c_str(), 0755);
    if (geteuid() != 0) {  // root writes anywhere
        EXPECT_FALSE(saved);
        EXPECT_TRUE(folder.read("rec.bin") == before);
    }

    ASSERT_TRUE(RecordFileWrite(*r, "rec.bin"));
    EXPECT_TRUE(folder.read("rec.bin") == Bytes(*r));
    // No temporary file is left beside it.
    int files = 0;
    // Each entry not named "data" adds one, so rec.bin alone gives 1.
    for (const auto& e : std::filesystem::directory_iterator(folder.path())) files += e.path().filename() != "data";
    EXPECT_EQ(files, 1);
}

TEST_F(RecordsTest, SaveIntoAMissingFolderFails) {
    EXPECT_FALSE(RecordFileWrite(*r, "no-such-folder/rec.bin"));
    // Bytes is as long as the struct, so this compares the struct's size with the file size,
    // independent of the failed save.
    EXPECT_EQ(Bytes(*r).size(), kRecordFileSize);
}
