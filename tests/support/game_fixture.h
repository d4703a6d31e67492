// Runs the real game on the virtual backend in a temporary working folder
// (with data/ linked in), collecting the kit's call trace.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/backends/virtual_backend.h"
#include "game/frames.h"
#include "shell/shell.h"

// A fresh temporary folder made the working folder for its lifetime.
class TempWorkFolder {
public:
    explicit TempWorkFolder(bool linkData = true);
    ~TempWorkFolder();
    const std::string& path() const { return path_; }
    // Bytes of a file in the folder ("" when missing).
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;

private:
    std::string path_;
    std::string previous_;
};

class GameRun {
public:
    explicit GameRun(VirtualBackend::Options options = {}, unsigned traceMask = ~0u);
    ~GameRun();

    Game& game() { return *game_; }
    VirtualBackend& backend() { return backend_; }
    // Runs n iterations of the frame loop; false if the loop ended early.
    bool frames(long n);
    long frame() const { return backend_.frame(); }
    // Holds the key from the next frame for count frames.
    void hold(int key, long count) { backend_.holdKey(key, frame() + 1, frame() + count); }

    // Trace lines whose kind is name ("PlaySound" ...), optionally only those
    // of one frame; each without its frame number.
    std::vector<std::string> lines(const std::string& name, long frame = -1) const;
    // The frames in which a line "name rest" appears exactly.
    std::vector<long> framesOf(const std::string& name, const std::string& rest) const;
    const std::vector<std::string>& trace() const { return trace_; }
    void clearTrace() { trace_.clear(); }

private:
    static void Sink(void* context, const char* line);
    VirtualBackend backend_;
    std::unique_ptr<Game> game_;
    std::vector<std::string> trace_;
};
