// Key to picture: the window game under a private Xvfb, a key sent by XTEST
// and the window's pixels read back with XGetImage until they change. Two
// probes in the game: the mode select's DOWN/UP (whose list is drawn before
// the frame reads the keys, so the change shows one frame after the key is
// read) and the pause menu's ESC (drawn as soon as the key is read). Beside
// them the probe's own floor: a plain X window that repaints on the key.
// Prints median, p90 and max of each; frame pacing is measured by the
// present bench.
// Usage (from a folder holding the game's data/): torvel_bench_latency [path/to/torvel]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_table.h"
#include "bench/xvfb_display.h"

extern char** environ;

namespace {

constexpr int kPresses = 30;
constexpr double kMedianGoalMs = 12;
constexpr double kP90GoalMs = 20;
constexpr double kGiveUpMs = 500;
// A region still for this long counts as settled before a key is sent.
constexpr double kStillMs = 150;
constexpr int kFloorSize = 64;
// The game's picture (kit/kit.h's, whose key names clash with Xlib's).
constexpr int kGameWidth = 700, kGameHeight = 550;
constexpr double kFrameMs = 1000.0 / 60;

pid_t g_server = 0, g_game = 0, g_plain = 0;

void StopAll() {
    for (pid_t* p : {&g_game, &g_plain, &g_server})
        if (*p > 0) kill(*p, SIGTERM), waitpid(*p, nullptr, 0), *p = 0;
}

// A top-level window of this size, or 0.
Window FindWindow(Display* d, int width, int height) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && a.width == width &&
            a.height == height)
            found = children[i];
    }
    if (children) XFree(children);
    return found;
}

struct Area {
    Window window;
    int x, y, width, height;
};

std::vector<char> Grab(Display* d, const Area& r) {
    XImage* image = XGetImage(d, r.window, r.x, r.y, unsigned(r.width), unsigned(r.height), AllPlanes, ZPixmap);
    if (!image) return {};
    std::vector<char> bytes(image->data, image->data + size_t(image->bytes_per_line) * size_t(r.height));
    XDestroyImage(image);
    return bytes;
}

// Waits until the region has stayed the same for kStillMs; its picture.
std::vector<char> Settled(Display* d, const Area& r) {
    std::vector<char> last = Grab(d, r);
    double since = WallMillis();
    const double giveUp = since + 5000;
    while (WallMillis() - since < kStillMs && WallMillis() < giveUp) {
        usleep(5000);
        std::vector<char> now = Grab(d, r);
        if (now != last) last = std::move(now), since = WallMillis();
    }
    return last;
}

void Key(Display* d, KeySym key, bool down) {
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, key), down ? True : False, CurrentTime);
    XFlush(d);
}

// Presses keys in turn, each after the region has settled, and times the
// press to the first changed picture. Misses (no change) are counted.
std::vector<double> Probe(Display* d, const Area& r, const std::vector<KeySym>& keys, int& missed) {
    std::vector<double> ms;
    missed = 0;
    XSetInputFocus(d, r.window, RevertToParent, CurrentTime);
    XSync(d, False);
    for (int i = 0; i < kPresses; ++i) {
        const KeySym key = keys[size_t(i) % keys.size()];
        const std::vector<char> before = Settled(d, r);
        const double start = WallMillis();
        Key(d, key, true);
        bool changed = false;
        while (WallMillis() - start < kGiveUpMs)
            if (Grab(d, r) != before) {
                changed = true;
                break;
            }
        const double end = WallMillis();
        Key(d, key, false);
        if (changed)
            ms.push_back(end - start);
        else
            ++missed;
    }
    return ms;
}

void Report(const char* what, const std::vector<double>& ms, int missed, bool goals) {
    char line[96];
    std::snprintf(line, sizeof line, "%s: median", what);
    if (goals)
        BenchRow(line, Quantile(ms, 0.5), "ms", kMedianGoalMs, Goal::AtMost);
    else
        BenchInfo(line, Quantile(ms, 0.5), "ms");
    std::snprintf(line, sizeof line, "%s: p90", what);
    if (goals)
        BenchRow(line, Quantile(ms, 0.9), "ms", kP90GoalMs, Goal::AtMost);
    else
        BenchInfo(line, Quantile(ms, 0.9), "ms");
    std::snprintf(line, sizeof line, "%s: max", what);
    BenchInfo(line, Quantile(ms, 1.0), "ms");
    if (missed) std::printf("  (%s: %d of %d presses changed nothing in %.0f ms)\n", what, missed, kPresses, kGiveUpMs);
}

// The floor: a plain window that fills itself with another grey at each key.
[[noreturn]] void PlainWindow(const char* display) {
    Display* d = XOpenDisplay(display);
    if (!d) _exit(1);
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, kFloorSize, kFloorSize, 0, 0, 0);
    XStoreName(d, w, "latency floor");
    XSelectInput(d, w, KeyPressMask | ExposureMask);
    XMapWindow(d, w);
    GC gc = XCreateGC(d, w, 0, nullptr);
    unsigned long grey = 0x202020;
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == KeyPress) grey ^= 0x606060;
        XSetForeground(d, gc, grey);
        XFillRectangle(d, w, gc, 0, 0, kFloorSize, kFloorSize);
        XFlush(d);
    }
}

}  // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const char* binary = argc > 1 ? argv[1] : TORVEL_BINARY;
    std::printf("key to picture under Xvfb (%d presses each, XTEST key, XGetImage poll)\n", kPresses);
    const std::string display = StartPrivateXvfb("1024x768x24", g_server);
    if (display.empty()) {
        std::printf("  (no Xvfb: not measured)\n");
        return 0;
    }
    atexit(StopAll);
    Display* d = XOpenDisplay(display.c_str());
    int event, error, major, minor;
    if (!d || !XTestQueryExtension(d, &event, &error, &major, &minor)) {
        std::printf("  (no XTEST on %s: not measured)\n", display.c_str());
        return 1;
    }

    // The floor first, alone on the server.
    g_plain = fork();
    if (g_plain == 0) PlainWindow(display.c_str());
    Window plain = 0;
    for (const double end = WallMillis() + 5000; !plain && WallMillis() < end; usleep(10000))
        plain = FindWindow(d, kFloorSize, kFloorSize);
    int missed = 0;
    std::vector<double> floor;
    if (plain) floor = Probe(d, {plain, 0, 0, kFloorSize, kFloorSize}, {XK_Down, XK_Up}, missed);
    kill(g_plain, SIGTERM), waitpid(g_plain, nullptr, 0), g_plain = 0;
    if (!floor.empty()) Report("probe floor, a plain X window", floor, missed, false);

    // The game, with a settings file so How to play does not open first.
    char config[] = "/tmp/torvel-latency-XXXXXX";
    if (!mkdtemp(config)) return 1;
    const std::string folder = std::string(config) + "/torvel";
    mkdir(folder.c_str(), 0755);
    if (FILE* f = std::fopen((folder + "/settings.ini").c_str(), "w")) std::fclose(f);
    std::vector<std::string> env = {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy",
                                    std::string("XDG_CONFIG_HOME=") + config, "TORVEL_PRESENT=cpu"};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) && std::strncmp(*e, "XDG_CONFIG_HOME=", 16) &&
            std::strncmp(*e, "TORVEL_PRESENT=", 15))
            env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* gameArgv[] = {const_cast<char*>(binary), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&g_game, binary, &actions, nullptr, gameArgv, envp.data()) != 0) {
        std::printf("  cannot start %s\n", binary);
        return 1;
    }
    Window game = 0;
    for (const double end = WallMillis() + 10000; !game && WallMillis() < end; usleep(10000))
        game = FindWindow(d, kGameWidth, kGameHeight);
    if (!game) {
        std::printf("  the game's window never showed\n");
        return 1;
    }
    XSetInputFocus(d, game, RevertToParent, CurrentTime);
    XSync(d, False);
    usleep(1500 * 1000);
    Key(d, XK_Return, true), usleep(50000), Key(d, XK_Return, false);
    usleep(2500 * 1000);  // the mode select fades in
    // The list's middle, where the chosen line changes colour and the list
    // scrolls; the clock in the header stays out.
    const Area list{game, 0, 150, kGameWidth, 300};
    const std::vector<double> select = Probe(d, list, {XK_Down, XK_Up}, missed);
    Report("mode select DOWN/UP (shown a frame after read)", select, missed, true);
    const Area whole{game, 0, 150, kGameWidth, 300};
    const std::vector<double> pause = Probe(d, whole, {XK_Escape}, missed);
    Report("pause menu ESC (shown as read)", pause, missed, true);
    std::printf("  the mode select's floor by its own order: 1.5 frames (%.1f ms) + the frame's work\n",
                1.5 * kFrameMs);
    XCloseDisplay(d);
    return 0;
}
