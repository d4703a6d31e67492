// What a record save keeps beyond the bytes: the permission bits the player
// gave the file, where a chain of relative links points, and the order of
// flushes that lets the save outlive a power cut.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "records/record_file.h"
#include "tests/support/game_fixture.h"

namespace {

// Every fsync of the test program passes through here; while a test
// listens, each is noted with what the descriptor was at that moment.
struct SyncNote {
    bool folder;
    std::string path;  // what the descriptor named when it was flushed
    ino_t inode;
};
std::mutex g_syncLock;
bool g_listening = false;
std::vector<SyncNote> g_syncs;

std::unique_ptr<RecordFile> Filled(unsigned char byte) {
    auto r = std::make_unique<RecordFile>();
    std::memset(r.get(), byte, sizeof *r);
    return r;
}

std::string FileBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t ModeOf(const std::string& name) {
    struct stat st{};
    return stat(name.c_str(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

bool IsLink(const std::string& name) {
    struct stat st{};
    return lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

extern "C" int fsync(int fd) {
    using Real = int (*)(int);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fsync"));
    {
        std::lock_guard<std::mutex> hold(g_syncLock);
        if (g_listening) {
            struct stat st{};
            fstat(fd, &st);
            char path[PATH_MAX] = {};
            const std::string link = "/proc/self/fd/" + std::to_string(fd);
            const ssize_t n = readlink(link.c_str(), path, sizeof path - 1);
            g_syncs.push_back({S_ISDIR(st.st_mode), n > 0 ? std::string(path, size_t(n)) : "", st.st_ino});
        }
    }
    return real(fd);
}

TEST(RecordSaveProperties, ASaveKeepsThePermissionBitsOfTheFile) {
    // Modes unlike the 0644 a new file gets and the 0600 of a temporary file.
    for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0604), mode_t(0664)}) {
        TempWorkFolder folder(false);
        std::ofstream("records.bin", std::ios::binary) << "old";
        ASSERT_EQ(chmod("records.bin", mode), 0);
        ASSERT_TRUE(RecordFileWrite(*Filled(7), "records.bin"));
        EXPECT_EQ(ModeOf("records.bin"), mode) << std::oct << "mode 0" << mode;
        EXPECT_EQ(FileBytes("records.bin").size(), size_t(kRecordFileSize));
    }
}

TEST(RecordSaveProperties, AChainOfRelativeLinksIsFollowedFromEachLinksFolder) {
    // home/records -> ../store/hop -> deep/real.bin: each relative link is
    // read from the folder that holds it, never from the game's folder.
    TempWorkFolder folder(false);
    std::filesystem::create_directories("home");
    std::filesystem::create_directories("store/deep");
    std::ofstream("store/deep/real.bin", std::ios::binary) << "old";
    ASSERT_EQ(chmod("store/deep/real.bin", 0640), 0);
    ASSERT_EQ(symlink("../store/hop", "home/records"), 0);
    ASSERT_EQ(symlink("deep/real.bin", "store/hop"), 0);
    // Decoys where a link read from the wrong folder would land.
    std::filesystem::create_directories("deep");

    char target[PATH_MAX];
    ASSERT_TRUE(RecordFileTarget("home/records", target, sizeof target));
    EXPECT_TRUE(std::filesystem::equivalent(target, "store/deep/real.bin")) << target;

    ASSERT_TRUE(RecordFileWrite(*Filled(9), "home/records"));
    EXPECT_TRUE(IsLink("home/records"));
    EXPECT_TRUE(IsLink("store/hop"));
    EXPECT_EQ(FileBytes("store/deep/real.bin"), std::string(kRecordFileSize, char(9)));
    EXPECT_EQ(ModeOf("store/deep/real.bin"), mode_t(0640));
    EXPECT_FALSE(std::filesystem::exists("deep/real.bin"));
    EXPECT_FALSE(std::filesystem::exists("home/deep"));
}

TEST(RecordSaveProperties, TheNewFileIsFlushedBeforeItsRenameAndTheFolderAfter) {
    TempWorkFolder folder(false);
    std::filesystem::create_directories("keep");
    std::ofstream("keep/records.bin", std::ios::binary) << "old";
    {
        std::lock_guard<std::mutex> hold(g_syncLock);
        g_syncs.clear();
        g_listening = true;
    }
    const bool saved = RecordFileWrite(*Filled(5), "keep/records.bin");
    std::vector<SyncNote> syncs;
    {
        std::lock_guard<std::mutex> hold(g_syncLock);
        g_listening = false;
        syncs.swap(g_syncs);
    }
    ASSERT_TRUE(saved);
    struct stat now{};
    ASSERT_EQ(stat("keep/records.bin", &now), 0);
    const std::string folderPath = std::filesystem::canonical("keep").string();

    // The file that is now the records was flushed while it still had its
    // temporary name, and the folder was flushed after it.
    int fileAt = -1, folderAt = -1;
    for (int i = 0; i < int(syncs.size()); ++i) {
        if (!syncs[i].folder && syncs[i].inode == now.st_ino && fileAt < 0) fileAt = i;
        if (syncs[i].folder && syncs[i].path == folderPath) folderAt = i;
    }
    ASSERT_GE(fileAt, 0) << "the new records were never flushed";
    EXPECT_NE(syncs[size_t(fileAt)].path.find("records.bin.saving-"), std::string::npos)
        << "flushed only after the rename: " << syncs[size_t(fileAt)].path;
    ASSERT_GE(folderAt, 0) << "the folder was never flushed";
    EXPECT_GT(folderAt, fileAt) << "the folder was flushed before the file";
}
