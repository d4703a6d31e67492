// Program entry: the window game by default; see command_line.h for the
// recorded and headless runs.
#include <cstdio>
#include <filesystem>
#include <string>

#include "shell/command_line.h"
#include "shell/run_modes.h"
#include "shell/home_folder.h"
#include "shell/start_refusal.h"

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
    if (cl.mode == RunMode::Help) {
        std::fputs(kUsage, stdout);
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (cl.mode == RunMode::Where) return PrintWhere();
    // Started from the desktop menu there is no terminal to read.
    ShowRefusalsInABox(cl.mode == RunMode::Window || cl.mode == RunMode::RecordKeys);
    // The keys file is named from the folder the player started in.
    if (cl.mode == RunMode::RecordKeys) cl.recordFile = std::filesystem::absolute(cl.recordFile).string();
    if (!cl.replayFile.empty()) cl.replayFile = std::filesystem::absolute(cl.replayFile).string();
    // A replay runs in the folder it is started in, a copy of a player's.
    const int homeExit = EnterHomeFolder(cl.mode == RunMode::Headless || cl.mode == RunMode::Verify);
    if (homeExit != 0) return homeExit;
    KitSetAppId(kAppId);
    if (cl.mode == RunMode::Verify) return RunVerify(g_game, cl);
    if (!cl.replayFile.empty()) return RunReplay(g_game, cl);
    if (cl.mode == RunMode::Headless) return RunHeadless(g_game, cl);
    if (cl.mode == RunMode::RecordKeys) return RunRecording(g_game, cl);
    return RunWindow(g_game, cl);
}
