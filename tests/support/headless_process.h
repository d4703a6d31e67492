// Runs the game binary as a separate process in the current working folder
// (the tests make it a TempWorkFolder) and reads its trace.
#pragma once

#include <string>
#include <vector>

struct ProcessResult {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

// torvel with these arguments (no shell involved).
ProcessResult RunTorvel(const std::vector<std::string>& args);

struct TraceLine {
    long frame;
    std::string kind;
    std::string rest;  // after the kind and its space; "" when none
};

std::vector<TraceLine> ParseTrace(const std::string& text);
// Frames of the lines "kind rest" (rest compared whole).
std::vector<long> FramesOf(const std::vector<TraceLine>& trace, const std::string& kind, const std::string& rest);
// The rest of every line of the kind in a frame.
std::vector<std::string> LinesIn(const std::vector<TraceLine>& trace, long frame, const std::string& kind);

// Writes a file in the working folder.
void WriteTextFile(const std::string& name, const std::string& text);
