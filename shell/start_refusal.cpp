/*
 * Prints a start-up refusal to standard error and, while a flag that starts off is on, shows it in
 * a message box too.
 */
#include "shell/start_refusal.h"

#include <cstdio>
#include <cstring>

#include "shell/window_backend.h"

namespace {

constexpr const char* kBoxTitle = "TORVEL cannot start";
// The box says it in the game's name already.
constexpr const char* kLinePrefix = "torvel: ";

bool g_inABox = false;

}  // namespace

void ShowRefusalsInABox(bool on) { g_inABox = on; }

void TellRefusal(const char* line) {
    std::fprintf(stderr, "%s\n", line);
    std::fflush(stderr);
    if (!g_inABox) return;
    const size_t prefix = std::strlen(kLinePrefix);
    // "torvel: no data" becomes "no data"; a line without the prefix is shown whole.
    ShowRefusalBox(kBoxTitle, std::strncmp(line, kLinePrefix, prefix) == 0 ? line + prefix : line);
}
