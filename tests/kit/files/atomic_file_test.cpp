// The sweep at start-up clears what a killed save left behind, and only
// that: a save's temporary file is its target's name, the mark and mkstemp's
// six letters, a regular file. Anything that only looks like one is the
// player's and stays.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "kit/files/atomic_file.h"
#include "tests/support/game_fixture.h"

TEST(AtomicFileSweep, ClearsOnlyWhatASaveLeftBehind) {
    struct Case {
        const char* name;
        bool removed;
        const char* why;
    };
    const Case kCases[] = {
        {"最終飛行距離データ.torvel.saving-Ab12Cd", true, "a save's temporary file"},
        {"settings.ini.saving-000000", true, "a save's temporary file, digits only"},
        {".saving-Ab12Cd", false, "the mark and the letters with no target before them"},
        {"a.saving-Ab12C", false, "five letters"},
        {"a.saving-Ab12C-", false, "a letter that mkstemp never writes"},
        {"a.saving-Ab12Cd7", false, "seven letters"},
        {"a.savingAb12Cd", false, "no dash"},
        {"ab", false, "a name shorter than the mark"},
        {"notes.txt", false, "a name of its own"},
    };
    TempWorkFolder folder(false);
    for (const Case& c : kCases) std::ofstream(c.name) << "mine";
    // Neither a folder nor a link, whatever their names.
    ASSERT_EQ(mkdir("d.saving-Ab12Cd", 0755), 0);
    ASSERT_EQ(symlink("notes.txt", "l.saving-Ab12Cd"), 0);

    AtomicFileSweep(".");

    for (const Case& c : kCases) EXPECT_EQ(!folder.exists(c.name), c.removed) << c.name << ": " << c.why;
    struct stat st;
    EXPECT_EQ(lstat("d.saving-Ab12Cd", &st), 0) << "a folder";
    EXPECT_EQ(lstat("l.saving-Ab12Cd", &st), 0) << "a link";
}
