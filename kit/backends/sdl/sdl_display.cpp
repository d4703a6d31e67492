#include "kit/backends/sdl/sdl_display.h"

#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "kit/backends/sdl/sdl_clock.h"
#include "kit/backends/sdl/sdl_messages.h"
#include "kit/backends/sdl/x_server_start.h"

namespace {

// SDL video drivers that show nothing on any screen.
constexpr const char* kInvisibleDrivers[] = {"offscreen", "dummy"};
constexpr const char* kNoDisplay =
    "no display found: neither DISPLAY nor WAYLAND_DISPLAY names a display that can be opened; "
    "to run without a window use --headless";
constexpr const char* kDisplayVariables[] = {"DISPLAY", "WAYLAND_DISPLAY"};
// How long a window start waits for an X server on its way, and how often
// it asks again meanwhile.
constexpr int64_t kServerStartNanos = 5 * kNanosPerSecond;
constexpr int64_t kServerStartPollNanos = kNanosPerSecond / 10;

// When the X server goes away, Xlib calls this and would otherwise print
// its own lines and exit, or leave SDL spinning on a dead connection; the
// game ends at once with one line of its own. Xlib is found at run time:
// SDL loads it, the kit does not link against it.
constexpr char kDisplayLost[] = "torvel: the display went away; the game ends\n";
int DisplayLost(void*) {
    ssize_t ignored = write(STDERR_FILENO, kDisplayLost, sizeof kDisplayLost - 1);
    (void)ignored;
    _exit(1);
}

using XIOHandler = int (*)(void*);
using SetXIOHandler = XIOHandler (*)(XIOHandler);

SetXIOHandler FindSetXIOHandler() {
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11) return nullptr;
    auto set = reinterpret_cast<SetXIOHandler>(dlsym(x11, "XSetIOErrorHandler"));
    dlclose(x11);  // still loaded: SDL holds it
    return set;
}

// Only when SDL is left to look for X: a driver chosen by hand is the
// player's word.
bool XServerOnItsWay() {
    const char* driver = getenv("SDL_VIDEODRIVER");
    return (!driver || !*driver || strcmp(driver, "x11") == 0) && XServerStarting(getenv("DISPLAY"));
}

// SDL says nothing of the display it could not open before it fell back,
// and its last error is then about something else: the driver it chose
// and the display names it was given say what happened.
std::string InvisibleDriverChosen() {
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string detail = std::string("SDL chose its ") + (driver ? driver : "?") + " video driver";
    for (const char* variable : kDisplayVariables)
        if (const char* name = getenv(variable)) detail += std::string("; ") + variable + "=" + name;
    return detail;
}

// SDL falls back to a driver that draws into memory when it finds no
// display; a window nobody can see or close is no window for a game.
bool RealDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    for (const char* invisible : kInvisibleDrivers)
        if (driver && strcmp(driver, invisible) == 0) return false;
    return true;
}

}  // namespace

bool SdlDisplay::open(std::string& error) {
    openVideo();
    for (const int64_t end = MonotonicNanos() + kServerStartNanos;
         !(videoUp_ && RealDisplay()) && XServerOnItsWay() && MonotonicNanos() < end;) {
        if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SleepNanos(kServerStartPollNanos);
        openVideo();
    }
    if (!videoUp_) return StartFailed(error, kNoDisplay, SdlSaid());
    if (!RealDisplay()) return StartFailed(error, kNoDisplay, InvisibleDriverChosen());
    if (SetXIOHandler set = FindSetXIOHandler()) previousXIOHandler_ = set(DisplayLost), xioHandlerSet_ = true;
    return true;
}

void SdlDisplay::close() {
    if (xioHandlerSet_)
        if (SetXIOHandler set = FindSetXIOHandler()) set(previousXIOHandler_);
    xioHandlerSet_ = false;
    if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoUp_ = false;
}

void SdlDisplay::openVideo() {
    SDL_ClearError();
    // The display libraries also print when they find no display.
    WithoutStderr([&] { videoUp_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; });
}
