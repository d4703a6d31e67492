// The command line: the window game (the default), a recorded window game,
// or a headless run of a fixed number of frames for replays and bug reports.
#pragma once

#include <cstdint>
#include <string>

#include "kit/kit.h"
#include "kit/desktop/player_settings.h"
#include "kit/trace.h"

enum class RunMode { Window, RecordKeys, Headless, Help, Where, Verify };

constexpr int kExitBadArguments = 2;
constexpr int kExitCannotStart = 1;
// The game ended with its last records not saved in the record file (they
// are in a rescue copy, or lost; standard error says which).
constexpr int kExitRecordsNotSaved = 3;
constexpr long kMaxHeadlessFrames = 1000000000;

struct CommandLine {
    RunMode mode = RunMode::Window;
    long frames = -1;
    std::string keysFile;
    std::string traceFile;
    std::string recordFile;
    std::string audioFile;
    // --replay: the window or the headless run plays this replay file;
    // --verify checks one (mode Verify).
    std::string replayFile;
    bool hasSeed = false;
    uint64_t seed = 1;
    bool hasNow = false;
    DateTime now{2026, 1, 1, 0, 0, 0};
    // Trace kinds kept (all unless --trace-only names some).
    unsigned traceMask = TRACE_ALL;
    // --lang: the texts' language for this start only (any mode).
    bool hasLanguage = false;
    Language language = Language::Japanese;
};

// The usage lines printed with an argument error; the help adds the rest.
extern const char kUsage[];
extern const char kHelp[];

// False with a one-line reason when the arguments are not valid.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& out, std::string& error);
