// A private X server and child processes for the tests that start the game
// in a real window.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/window_x.h"

using Clock = std::chrono::steady_clock;
constexpr std::chrono::seconds kPatience{20};

struct EnvChange {
    const char* name;
    const char* value;  // nullptr: unset
};

// A child process with its output in files; killed if still running when
// it goes out of scope.
class Child {
public:
    // passFd: a descriptor the child keeps across exec (-1: none).
    Child(const std::vector<std::string>& args, const std::vector<EnvChange>& env, const std::string& output,
          int passFd = -1) {
        std::vector<std::string> copy = args;
        std::vector<char*> argv;
        for (std::string& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            for (const EnvChange& e : env) e.value ? setenv(e.name, e.value, 1) : unsetenv(e.name);
            if (passFd >= 0) fcntl(passFd, F_SETFD, 0);
            FILE* out = fopen(output.c_str(), "wb");
            if (out) {
                dup2(fileno(out), 1);
                dup2(fileno(out), 2);
            }
            execvp(argv[0], argv.data());
            _exit(127);
        }
    }
    // Asked to end first, so an X server can remove its lock and socket.
    ~Child() {
        if (pid_ <= 0 || !running()) return;
        kill(pid_, SIGTERM);
        if (wait() != -2) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    bool running() {
        if (exited_) return false;
        int status = 0;
        const pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == 0) return true;
        exited_ = true;
        exitCode_ = r == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return false;
    }
    // The exit code, or -2 when it did not end within the patience.
    int wait() {
        const auto end = Clock::now() + kPatience;
        while (running() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return running() ? -2 : exitCode_;
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
    int exitCode_ = -1;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline bool OnPath(const char* program) {
    const char* path = getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

// Output of a shell command (the X tools), trailing newline removed.
inline std::string Shell(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// Why a real-window test cannot run here ("" when it can): the X tools or
// libX11 missing.
inline std::string RealWindowMissing() {
    for (const char* tool : {"Xvfb", "xdotool"})
        if (!OnPath(tool)) return std::string(tool) + " is not installed: no real-window test";
    return XToolsLoaded() ? "" : "libX11 could not be loaded";
}

template <typename Condition>
bool WaitFor(Condition condition) {
    const auto end = Clock::now() + kPatience;
    while (Clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

inline size_t FileSize(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? size_t(st.st_size) : 0;
}

// A private X server on a display number the server picks itself: probing
// numbers from outside races with other servers starting or stopping (their
// lock files and sockets need not even live in our /tmp). No reset when the
// last client leaves, so a client never arrives in the middle of one. The
// screen is large enough for a 2x window and a real fullscreen, unless a
// test asks for another ("1024x768x24").
class PrivateXServer {
public:
    explicit PrivateXServer(const char* screen = "1920x1200x24") {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        auto server = std::make_unique<Child>(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]),
                                                                       "-screen", "0", screen, "-nolisten",
                                                                       "tcp", "-noreset"},
                                              std::vector<EnvChange>{}, "/dev/null", fds[1]);
        close(fds[1]);
        const std::string number = ReadLine(fds[0]);
        close(fds[0]);
        if (number.empty()) return;
        const std::string name = ":" + number;
        if (WaitFor([&] { return DisplayAnswers(name) || !server->running(); }) && server->running()) {
            server_ = std::move(server);
            display_ = name;
        }
    }
    bool up() const { return server_ != nullptr; }
    const std::string& display() const { return display_; }

private:
    // The display number the server writes once it listens; empty if it
    // ends or stays silent.
    static std::string ReadLine(int fd) {
        std::string line;
        const auto end = Clock::now() + kPatience;
        while (Clock::now() < end) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 100) < 0) break;
            if (!(p.revents & (POLLIN | POLLHUP))) continue;
            char c;
            if (read(fd, &c, 1) != 1) break;
            if (c == '\n') return line;
            line += c;
        }
        return {};
    }

    std::unique_ptr<Child> server_;
    std::string display_;
};
