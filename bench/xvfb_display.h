// The display number a private Xvfb started with -displayfd writes once it
// listens. It writes the number and its newline separately; a reader that
// closes the pipe between the two makes the second write fail, and the
// server then ends at once, leaving a display name that answers nobody.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <string>

extern char** environ;

// Reads up to and including the newline; "" when the server ended first.
inline std::string ReadDisplayNumber(int fd) {
    std::string number;
    for (;;) {
        char c;
        const ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n != 1) return "";
        if (c == '\n') return number;
        number += c;
    }
}

// Starts a private Xvfb with one screen of the given geometry
// ("1024x768x24"), its output silenced; its display name (":N") and its
// process in server, or "" when there is no Xvfb or it ended at once.
inline std::string StartPrivateXvfb(const char* screen, pid_t& server) {
    int fds[2];
    if (access("/usr/bin/Xvfb", X_OK) != 0 || pipe(fds) != 0) return "";
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"/usr/bin/Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
                          "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const int spawned = posix_spawn(&server, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return "";
    }
    const std::string number = ReadDisplayNumber(fds[0]);
    close(fds[0]);
    return number.empty() ? "" : ":" + number;
}
