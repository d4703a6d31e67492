// A record file of the wrong size is read as far as it goes (and then cut
// or filled by the next save), but it is said, and the file is kept whole
// as a backup before that first save.
#include <filesystem>
#include <fstream>

#include "records/record_file.h"
#include "tests/support/game_fixture.h"

namespace {

std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Bytes(size_t size) {
    std::string b(size, '\0');
    for (size_t i = 0; i < size; ++i) b[i] = char(i % 253 + 1);
    return b;
}

}  // namespace

TEST(RecordBackup, AFileOfTheWrongSizeIsSaidAndBackedUpBeforeTheFirstSave) {
    const std::string bak = std::string(kRecordFileName) + ".bak";
    const size_t sizes[] = {0, 100, kRecordFileSize - 1, kRecordFileSize + 5000, kRecordFileSize};
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        TempWorkFolder folder;
        const std::string original = Bytes(size);
        std::ofstream(kRecordFileName, std::ios::binary).write(original.data(), std::streamsize(size));
        testing::internal::CaptureStderr();
        GameRun run;
        const std::string said = testing::internal::GetCapturedStderr();
        for (int press = 0; press < 2; ++press) {
            run.hold(KEY_LCONTROL, 1);
            ASSERT_TRUE(run.frames(3));
        }
        EXPECT_EQ(Read(kRecordFileName).size(), kRecordFileSize) << "cut or filled as before";
        if (size == kRecordFileSize) {
            EXPECT_EQ(said, "");
            EXPECT_FALSE(folder.exists(bak));
            continue;
        }
        EXPECT_EQ(said, "torvel: the record file " + std::string(kRecordFileName) + " is " + std::to_string(size) +
                            " bytes, not 327616: it is read as far as it goes, and kept as " + bak +
                            " before the first save\n");
        EXPECT_TRUE(Read(bak) == original) << "the backup holds the file as it was";
    }
}
