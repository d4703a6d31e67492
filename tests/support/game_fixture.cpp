/*
 * Gives a test a throwaway working folder and a real game to step through inside it.
 * TempWorkFolder moves the whole process into its folder, so it is made before a GameRun and
 * outlives it, as MixReplay does. GameRun installs its backend and trace sink in the kit, and
 * frames() then drives the game while Sink appends to trace_, which lines() and framesOf() search.
 */
#include "tests/support/game_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kit/trace.h"
#include "kit/core/kit_core.h"
#include "kit/files/screenshot_file.h"

namespace fs = std::filesystem;

TempWorkFolder::TempWorkFolder(bool linkData) {
    previous_ = fs::current_path().string();
    std::string pattern = (fs::temp_directory_path() / "torvel-test-XXXXXX").string();
    // mkdtemp writes the final name over the X's in pattern itself, so path_ can only be taken
    // afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    // A link, not a copy: remove_all in the destructor deletes the link and leaves the real data
    // folder alone.
    if (linkData) fs::create_directory_symlink(TORVEL_DATA_DIR, fs::path(path_) / "data");
    fs::current_path(path_);
}

TempWorkFolder::~TempWorkFolder() {
    // The error_code overloads keep a failed cleanup from throwing out of the destructor. The
    // process leaves the folder before deleting it, and owner rights are added back in case a test
    // took them away.
    std::error_code ec;
    fs::current_path(previous_, ec);
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

// A screenshot's files reach their names on the picture writer's thread;
// what the game has handed over is on disk before a test looks.
std::string TempWorkFolder::read(const std::string& name) const {
    WaitForScreenshots();
    std::ifstream in(fs::path(path_) / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool TempWorkFolder::exists(const std::string& name) const {
    WaitForScreenshots();
    return fs::exists(fs::path(path_) / name);
}

GameRun::GameRun(VirtualBackend::Options options, unsigned traceMask) : backend_(options), game_(new Game()) {
    // Backend and trace go in before StartUp, so the calls made during start-up already run on the
    // virtual backend and can be traced.
    KitUseBackend(&backend_);
    KitSetTrace(&GameRun::Sink, this, traceMask);
    StartUp(*game_);
}

GameRun::~GameRun() {
    // Tracing stops first so KitEnd adds nothing to trace_, and the backend is withdrawn only
    // after KitEnd has finished with it.
    KitSetTrace(nullptr, nullptr, 0);
    KitEnd();
    KitUseBackend(nullptr);
}

void GameRun::Sink(void* context, const char* line) { static_cast<GameRun*>(context)->trace_.emplace_back(line); }

bool GameRun::frames(long n) {
    for (long i = 0; i < n; ++i)
        if (!RunFrame(*game_)) return false;
    return true;
}

std::vector<std::string> GameRun::lines(const std::string& name, long frame) const {
    std::vector<std::string> out;
    for (const std::string& l : trace_) {
        size_t sp = l.find(' ');
        if (sp == std::string::npos) continue;
        if (frame >= 0 && std::stol(l.substr(0, sp)) != frame) continue;
        std::string rest = l.substr(sp + 1);
        // The name must be followed by a space or the end of the line: "PlaySound" finds "12
        // PlaySound 3" but not a longer kind that merely begins with it.
        if (rest.compare(0, name.size(), name) == 0 && (rest.size() == name.size() || rest[name.size()] == ' '))
            out.push_back(rest);
    }
    return out;
}

std::vector<long> GameRun::framesOf(const std::string& name, const std::string& rest) const {
    std::vector<long> out;
    // Compared whole, so "PlaySound 3" does not match "PlaySound 30", and an empty rest finds only
    // lines that end after the kind.
    const std::string want = rest.empty() ? name : name + " " + rest;
    for (const std::string& l : trace_) {
        size_t sp = l.find(' ');
        if (sp != std::string::npos && l.substr(sp + 1) == want) out.push_back(std::stol(l.substr(0, sp)));
    }
    return out;
}
