/*
 * Parses the display name by hand, then reads the process id from that number's lock file and asks
 * the kernel whether the process exists. A name that does not parse ends the check before a file
 * is opened.
 */
#include "kit/backends/sdl/x_server_start.h"

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* kLocalPrefix = "unix";
constexpr int kLargestDisplay = 65535;

bool Digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int LocalXDisplayNumber(const char* display) {
    if (!display) return -1;
    const char* colon = std::strchr(display, ':');
    if (!colon) return -1;
    const size_t host = size_t(colon - display);
    if (host != 0 && (host != std::strlen(kLocalPrefix) || std::strncmp(display, kLocalPrefix, host) != 0)) return -1;
    const char* p = colon + 1;
    if (!Digit(*p)) return -1;
    long number = 0;
    // Checked after each digit, so number never goes beyond 655359 and a long run of digits cannot
    // overflow.
    for (; Digit(*p); ++p)
        if ((number = number * 10 + (*p - '0')) > kLargestDisplay) return -1;
    // An optional screen: ".0".
    if (*p == '.') {
        if (!Digit(*++p)) return -1;
        while (Digit(*p)) ++p;
    }
    return *p ? -1 : int(number);
}

bool XServerStarting(const char* display, const char* lockFolder) {
    const int number = LocalXDisplayNumber(display);
    if (number < 0 || !lockFolder) return false;
    const std::string path = std::string(lockFolder) + "/.X" + std::to_string(number) + "-lock";
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return false;
    // The server's process id as text, padded to ten places.
    char text[16] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = 0;
    const long pid = std::strtol(text, nullptr, 10);
    // Signal 0 delivers nothing and only tests for existence; EPERM means the process exists under
    // another user. An id of 0 or less would address process groups.
    return pid > 0 && (kill(pid_t(pid), 0) == 0 || errno == EPERM);
}
