// Program entry: the window game by default; see command_line.h for the
// recorded and headless runs.
#include <cstdio>
#include <string>

#include "shell/command_line.h"
#include "shell/headless_run.h"

namespace {
// The whole game state lives here, in fixed storage, for the whole process.
Game g_game;
}  // namespace

int main(int argc, char** argv) {
    CommandLine cl;
    std::string error;
    if (!ParseCommandLine(argc, argv, cl, error)) {
        std::fprintf(stderr, "torvel: %s\n%s", error.c_str(), kUsage);
        return kExitBadArguments;
    }
    switch (cl.mode) {
        case RunMode::Help:
            std::fputs(kUsage, stdout);
            std::fputs(kHelp, stdout);
            return 0;
        case RunMode::Headless: return RunHeadless(g_game, cl);
        case RunMode::RecordKeys: return RunRecording(g_game, cl);
        case RunMode::Window: break;
    }
    return RunWindow(g_game, cl);
}
