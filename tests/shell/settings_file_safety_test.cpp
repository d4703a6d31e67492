// settings.ini comes from outside the game: whatever stands in its place
// must not hold the start, and a link to it is saved through.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

#include "shell/settings_file.h"
#include "tests/support/game_fixture.h"

namespace {

// Puts things other than a regular file in the place of settings.ini and loads them on a second
// thread, so that a load that blocks fails after one second instead of hanging the run. The last
// test saves through a symbolic link and checks link and target separately. Relative names resolve
// inside the TempWorkFolder, so it is made first in each test.
struct OddFile {
    const char* name;
    std::function<void()> make;  // makes settings.ini
};

}  // namespace

TEST(SettingsFileSafety, WhatIsNotARegularFileIsIgnoredAtOnce) {
    const OddFile cases[] = {
        {"named pipe", [] { mkfifo("settings.ini", 0644); }},
        {"folder", [] { mkdir("settings.ini", 0755); }},
        {"link to a named pipe",
         [] {
             mkfifo("pipe", 0644);
             symlink("pipe", "settings.ini");
         }},
    };
    for (const OddFile& c : cases) {
        SCOPED_TRACE(c.name);
        TempWorkFolder folder(false);
        c.make();
        std::string note;
        // The task writes note through a reference, so note may be read only after get() or wait()
        // has returned.
        auto load = std::async(std::launch::async, [&note] { return LoadSettingsFile("settings.ini", note); });
        if (load.wait_for(std::chrono::seconds(1)) != std::future_status::ready) {
            // Let the stuck reader go before failing.
            const int writer = open("settings.ini", O_WRONLY | O_NONBLOCK);
            // Opening a pipe for writing wakes a reader blocked in its own open; with O_NONBLOCK
            // the attempt fails rather than waits when no reader is there.
            if (writer >= 0) close(writer);
            load.wait();
            ADD_FAILURE() << "loading blocked";
            continue;
        }
        const PlayerSettings loaded = load.get();
        EXPECT_EQ(FormatSettings(loaded), FormatSettings(PlayerSettings{})) << "the defaults";
        EXPECT_NE(note.find("settings.ini: not a regular file"), std::string::npos) << note;
    }
}

TEST(SettingsFileSafety, ALinkedSettingsFileIsSavedThroughAndTheLinkStays) {
    TempWorkFolder folder(false);
    mkdir("dotfiles", 0755);
    // The target does not exist yet: the save must create it through a dangling link.
    symlink("dotfiles/torvel.ini", "settings.ini");
    PlayerSettings settings;
    settings.volumePercent = 30;
    std::string note;
    ASSERT_TRUE(SaveSettingsFile(folder.path() + "/settings.ini", settings, note)) << note;
    struct stat st;
    ASSERT_EQ(lstat("settings.ini", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays";
    EXPECT_NE(folder.read("dotfiles/torvel.ini").find("volume = 30"), std::string::npos);
    EXPECT_EQ(LoadSettingsFile("settings.ini", note).volumePercent, 30) << note;
}
