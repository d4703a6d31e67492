// The display number a private Xvfb started with -displayfd writes once it
// listens. It writes the number and its newline separately; a reader that
// closes the pipe between the two makes the second write fail, and the
// server then ends at once, leaving a display name that answers nobody.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <string>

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
