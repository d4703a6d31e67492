// Start-up and memory: wall time from exec to the first presented frame of
// the window game (under Xvfb, warm caches; a preloaded shim notes the first
// present and ends the game there) and of a headless run, what each loading
// step costs, and the peak resident memory of the window game on the title.
// Needs data/ in the working folder.
// Usage: torvel_bench_startup [path/to/torvel]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_table.h"
#include "bench/xvfb_display.h"
#include "kit/kit.h"
#include "kit/core/kit_core.h"
#include "kit/backends/virtual_backend.h"
#include "shell/assets.h"

extern char** environ;

namespace {

constexpr double kStartGoalMs = 120;
constexpr double kPeakRssGoalMb = 24;
// Pages touched up to the first frame: the same on any machine, where the
// time of a page fault is not.
constexpr double kFirstFrameFaultsGoal = 2000;
constexpr int kRuns = 7;
constexpr int kWindowSeconds = 3;

struct ChildResult {
    double wallMs = 0;
    double cpuMs = 0;  // user and system time of the child
    double peakMb = 0;
    bool ok = false;
};

// Runs argv to its end (or, with stopAfter > 0, asks it to end after that
// many milliseconds): wall time and peak resident memory.
ChildResult RunChild(const std::vector<const char*>& args, const std::vector<std::string>& env, int stopAfterMs) {
    std::vector<char*> argv;
    for (const char* a : args) argv.push_back(const_cast<char*>(a));
    argv.push_back(nullptr);
    std::vector<std::string> envStrings = env;
    for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ChildResult r;
    pid_t pid;
    const double start = WallMillis();
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) return r;
    posix_spawn_file_actions_destroy(&actions);
    if (stopAfterMs > 0) {
        usleep(useconds_t(stopAfterMs) * 1000);
        kill(pid, SIGTERM);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.wallMs = WallMillis() - start;
    r.peakMb = usage.ru_maxrss / 1024.0;
    r.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
              (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

// Each loading step of the start-up on its own, in this process.
void StepCosts() {
    VirtualBackend::Options o;
    o.drawPixels = true;
    VirtualBackend backend(o);
    KitUseBackend(&backend);
    double t = WallMillis();
    KitInit();
    BenchInfo("  step: kit start and default font", WallMillis() - t, "ms");
    t = WallMillis();
    for (const ImageEntry& e : kImageTable) LoadImage(e.path, 0);
    BenchInfo("  step: 12 images", WallMillis() - t, "ms");
    t = WallMillis();
    for (const SoundEntry& e : kSoundTable) LoadSound(e.path, 3, -1);
    BenchInfo("  step: 24 sounds", WallMillis() - t, "ms");
    t = WallMillis();
    for (const FontEntry& e : kFontTable) CreateFontToHandle(e.face, e.size, e.thickness, e.type, -1, -1, 0, -1);
    BenchInfo("  step: 12 fonts with their atlases", WallMillis() - t, "ms");
    KitEnd();
    KitUseBackend(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    const char* binary = argc > 1 ? argv[1] : TORVEL_BINARY;
    std::printf("start-up and memory (wall time, median of %d)\n", kRuns);
    std::vector<double> starts, peaks;
    for (int i = 0; i < kRuns; ++i) {
        const ChildResult r = RunChild({binary, "--headless", "--frames", "1"}, {}, 0);
        if (!r.ok) {
            std::printf("  %s --headless failed\n", binary);
            return 1;
        }
        starts.push_back(r.wallMs);
        peaks.push_back(r.peakMb);
    }
    BenchInfo("exec to exit after one frame (headless)", Quantile(starts, 0.5), "ms");
    BenchInfo("peak RSS, headless", Quantile(peaks, 0.5), "MB");
    StepCosts();

    pid_t server = 0;
    const std::string display = StartPrivateXvfb("1024x768x24", server);
    if (display.empty()) {
        std::printf("  (no Xvfb: the window is not measured)\n");
        return 0;
    }
    // A settings file of its own, so the first start's How to play page
    // (a held frame) is not what is measured.
    char config[] = "/tmp/torvel-startup-XXXXXX";
    if (!mkdtemp(config)) return 1;
    const std::string folder = std::string(config) + "/torvel";
    mkdir(folder.c_str(), 0755);
    if (FILE* f = std::fopen((folder + "/settings.ini").c_str(), "w")) std::fclose(f);
    const std::vector<std::string> windowEnv = {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy",
                                                std::string("XDG_CONFIG_HOME=") + config};
    std::vector<double> firsts, firstCpu, firstFaults, firstPeak;
    for (int i = 0; i < kRuns; ++i) {
        int fds[2];
        if (pipe(fds) != 0) break;
        std::vector<std::string> env = windowEnv;
        env.push_back(std::string("LD_PRELOAD=") + TORVEL_PRESENT_SHIM);
        env.push_back("TORVEL_BENCH_PRESENT_FD=" + std::to_string(fds[1]));
        const double start = WallMillis();
        firstCpu.push_back(RunChild({binary}, env, 0).cpuMs);
        close(fds[1]);
        char buf[64] = {};
        const ssize_t n = read(fds[0], buf, sizeof buf - 1);
        close(fds[0]);
        double at = 0;
        long faults = 0, peakKb = 0;
        if (n > 0 && std::sscanf(buf, "%lf %ld %ld", &at, &faults, &peakKb) == 3) {
            firsts.push_back(at - start);
            firstFaults.push_back(double(faults));
            firstPeak.push_back(peakKb / 1024.0);
        }
    }
    if (!firsts.empty())
        BenchRow("exec to first presented frame (window)", Quantile(firsts, 0.5), "ms", kStartGoalMs, Goal::AtMost);
    // What the start-up itself costs, whatever else the machine is doing.
    BenchInfo("  CPU time up to it", Quantile(firstCpu, 0.5), "ms");
    if (!firstFaults.empty()) {
        BenchRow("minor page faults up to the first frame", Quantile(firstFaults, 0.5), "", kFirstFrameFaultsGoal,
                 Goal::AtMost);
        BenchInfo("  peak RSS at the first frame", Quantile(firstPeak, 0.5), "MB");
    }
    const ChildResult w = RunChild({binary}, windowEnv, kWindowSeconds * 1000);
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    if (w.peakMb > 0) BenchRow("peak RSS in the window (title, 3 s)", w.peakMb, "MB", kPeakRssGoalMb, Goal::AtMost);
    return 0;
}
