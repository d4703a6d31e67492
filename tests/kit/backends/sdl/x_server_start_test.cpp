// Which displays a window start may wait for: only one on this machine
// whose lock a live process holds, never a forwarded one or one whose
// server is gone.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "kit/backends/sdl/x_server_start.h"
#include "tests/support/game_fixture.h"

TEST(XServerStart, OnlyDisplaysOnThisMachineHaveANumber) {
    const struct {
        const char* display;
        int number;
    } kCases[] = {
        {":0", 0},
        {":12", 12},
        {":1.0", 1},
        {"unix:3.1", 3},
        // Over the network: ssh's forwarding, another host.
        {"localhost:10.0", -1},
        {"host.example:0", -1},
        {"unixy:0", -1},
        // No X display name.
        {nullptr, -1},
        {"", -1},
        {":", -1},
        {":x", -1},
        {":1.", -1},
        {":1x", -1},
        {"wayland-0", -1},
        {":99999999999999999999", -1},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(LocalXDisplayNumber(c.display), c.number) << (c.display ? c.display : "(none)");
}

namespace {

// A lock as an X server writes it: its process id, padded to ten places.
void WriteLock(const std::string& folder, int display, long pid) {
    FILE* f = std::fopen((folder + "/.X" + std::to_string(display) + "-lock").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "%10ld\n", pid);
    std::fclose(f);
}

// A process id that has just ended.
long GonePid() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return long(child);
}

}  // namespace

TEST(XServerStart, OnlyALockHeldByALiveProcessMeansAServerOnItsWay) {
    TempWorkFolder folder;
    const std::string locks = folder.path();
    WriteLock(locks, 3, long(getpid()));
    WriteLock(locks, 4, GonePid());
    WriteLock(locks, 5, 0);
    EXPECT_TRUE(XServerStarting(":3", locks.c_str()));
    EXPECT_TRUE(XServerStarting("unix:3.0", locks.c_str()));
    EXPECT_FALSE(XServerStarting("localhost:3", locks.c_str())) << "a forwarded display has no lock here";
    EXPECT_FALSE(XServerStarting(":4", locks.c_str())) << "its server has ended";
    EXPECT_FALSE(XServerStarting(":5", locks.c_str())) << "no process";
    EXPECT_FALSE(XServerStarting(":6", locks.c_str())) << "no lock";
}
