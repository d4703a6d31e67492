// A child process in a test: how it ended and how much it said.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>

// Exit code, or -1 when the game did not exit by itself.
inline int WaitFor(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

inline int Lines(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }
