/*
 * Starts the game as a child process, gathers everything it writes to stdout and stderr, and turns
 * trace text into records that tests can search. RunTorvel returns only after both streams have
 * closed and the child has been waited for. ParseTrace splits such text into TraceLines, and
 * FramesOf and LinesIn filter them, keeping the trace's order.
 */
#include "tests/support/headless_process.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace {
constexpr unsigned kTimeLimitSeconds = 300;
}

ProcessResult RunTorvel(const std::vector<std::string>& args) {
    ProcessResult result;
    int outPipe[2], errPipe[2];
    // Without pipes nothing is started, and the result keeps its exit code of -1 and empty texts.
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return result;
    std::vector<std::string> all;
    // Another build of the game for the same tests: the Windows build under
    // Wine (windows/tests/torvel_under_wine.sh).
    const char* other = std::getenv("TORVEL_TEST_BINARY");
    // A variable that is set but empty counts as unset.
    all.push_back(other && *other ? other : TORVEL_BINARY);
    all.insert(all.end(), args.begin(), args.end());
    // These pointers lead into the strings of all, so all must not change from here until execv.
    // The closing null pointer is how execv finds the end of the list.
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]), close(outPipe[1]), close(errPipe[0]), close(errPipe[1]);
        // The alarm outlives execv, so it keeps running inside the game. A game ended by its
        // signal has not exited normally, and exitCode stays -1.
        alarm(kTimeLimitSeconds);  // a hung game fails its test instead of stalling the suite
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit, unlike exit, does not flush output buffers
        // inherited from the test program.
        _exit(127);
    }
    // The parent must give up its write ends, or read would never report the end of the output and
    // the loop below would not finish. This also ends the loop at once when fork failed.
    close(outPipe[1]);
    close(errPipe[1]);
    // Both pipes are drained together so a large trace on stdout cannot
    // block the child while it writes to stderr.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            // A closed pipe may report POLLHUP without POLLIN, and the read that returns 0 is
            // still needed to count it as finished.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, size_t(n));
            } else {
                close(fds[i].fd);
                // poll skips negative descriptors, so the finished pipe no longer wakes the loop
                // while the other is still being read.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}

std::vector<TraceLine> ParseTrace(const std::string& text) {
    std::vector<TraceLine> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // A last line without a newline is still parsed.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const size_t a = line.find(' ');
        // Lines without a space are skipped. Any other line must begin with a number, because stol
        // throws when it finds none.
        if (a == std::string::npos) continue;
        const size_t b = line.find(' ', a + 1);
        TraceLine t;
        t.frame = std::stol(line.substr(0, a));
        // For "12 PlaySound 3 0", a is 2 and b is 12, so the kind is the 9 characters from 3 on
        // and the rest is "3 0".
        t.kind = line.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
        t.rest = b == std::string::npos ? "" : line.substr(b + 1);
        lines.push_back(std::move(t));
    }
    return lines;
}

std::vector<long> FramesOf(const std::vector<TraceLine>& trace, const std::string& kind, const std::string& rest) {
    std::vector<long> frames;
    for (const TraceLine& t : trace)
        if (t.kind == kind && t.rest == rest) frames.push_back(t.frame);
    return frames;
}

std::vector<std::string> LinesIn(const std::vector<TraceLine>& trace, long frame, const std::string& kind) {
    std::vector<std::string> out;
    for (const TraceLine& t : trace)
        if (t.frame == frame && t.kind == kind) out.push_back(t.rest);
    return out;
}

void WriteTextFile(const std::string& name, const std::string& text) {
    // The stream is a temporary that closes at the end of this statement, so the text is written
    // out before the function returns. An existing file is replaced.
    std::ofstream(name, std::ios::binary).write(text.data(), std::streamsize(text.size()));
}
