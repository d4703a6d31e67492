// Plain POSIX sockets: the exchange is one line each way on one machine,
// which no library would make shorter.
#include "shell/running_game.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr char kAsk[] = "forward\n";
constexpr char kAnswer[] = "coming\n";
// How long the second start waits for the answer, and the running game for
// the question once a caller connected.
constexpr int kAnswerMillis = 2000;
constexpr int kQuestionMillis = 1000;
constexpr int kBacklog = 4;

// 64-bit FNV-1a: a short, stable name for a folder path of any length.
uint64_t Fnv1a(const std::string& text) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

// The abstract address of the working folder's game, for this user.
socklen_t FolderAddress(sockaddr_un& address) {
    std::error_code ec;
    std::string folder = std::filesystem::canonical(std::filesystem::current_path(ec), ec).string();
    if (ec) folder = std::filesystem::current_path(ec).string();
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    char name[sizeof address.sun_path - 1];
    const int n = std::snprintf(name, sizeof name, "torvel-%u-%016llx", unsigned(getuid()),
                                (unsigned long long)Fnv1a(folder));
    std::memcpy(address.sun_path + 1, name, size_t(n));  // sun_path[0] = 0: abstract
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(n));
}

// Reads until the text has come, the peer hung up or the time is over.
bool Receive(int fd, const char* want, int millis) {
    std::string got;
    const size_t size = std::strlen(want);
    while (got.size() < size) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, millis) <= 0) return false;
        char buffer[16];
        const ssize_t n = read(fd, buffer, std::min(sizeof buffer, size - got.size()));
        if (n <= 0) return false;
        got.append(buffer, size_t(n));
    }
    return got == want;
}

bool SendAll(int fd, const char* text) {
    const size_t size = std::strlen(text);
    return send(fd, text, size, MSG_NOSIGNAL) == ssize_t(size);
}

bool SameUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
}

}  // namespace

bool AskRunningGameForward() {
    sockaddr_un address;
    const socklen_t size = FolderAddress(address);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool answered = connect(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 && SameUser(fd) &&
                          SendAll(fd, kAsk) && Receive(fd, kAnswer, kAnswerMillis);
    close(fd);
    return answered;
}

RunningGameListener::RunningGameListener(void (*forward)()) : forward_(forward) {
    sockaddr_un address;
    const socklen_t size = FolderAddress(address);
    socket_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0) return;
    if (bind(socket_, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(socket_, kBacklog) != 0 ||
        pipe2(stopPipe_, O_CLOEXEC) != 0) {
        close(socket_);
        socket_ = -1;
        return;
    }
    thread_ = std::thread([this] { serve(); });
}

RunningGameListener::~RunningGameListener() {
    if (thread_.joinable()) {
        const char stop = 0;
        ssize_t ignored = write(stopPipe_[1], &stop, 1);
        (void)ignored;
        thread_.join();
    }
    for (int fd : {socket_, stopPipe_[0], stopPipe_[1]})
        if (fd >= 0) close(fd);
}

void RunningGameListener::serve() {
    for (;;) {
        pollfd p[2] = {{socket_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (p[1].revents) return;
        if (!(p[0].revents & POLLIN)) continue;
        const int caller = accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
        if (caller < 0) continue;
        if (SameUser(caller) && Receive(caller, kAsk, kQuestionMillis)) {
            forward_();
            SendAll(caller, kAnswer);
        }
        close(caller);
    }
}
