// SDL keeps what it knows of the window manager to itself, so the EWMH
// check is asked of Xlib directly: the few calls are found at run time in
// the Xlib that SDL has loaded, as the kit does not link against it.
#include "kit/backends/sdl/window_manager.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)

struct Xlib {
    template <typename F>
    static F get(void* lib, F, const char* name) {
        return lib ? reinterpret_cast<F>(dlsym(lib, name)) : nullptr;
    }
    void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    decltype(&XInternAtom) internAtom = get(lib, &XInternAtom, "XInternAtom");
    decltype(&XGetWindowProperty) getProperty = get(lib, &XGetWindowProperty, "XGetWindowProperty");
    decltype(&XFree) free = get(lib, &XFree, "XFree");
    decltype(&XSetErrorHandler) setErrorHandler = get(lib, &XSetErrorHandler, "XSetErrorHandler");
    decltype(&XSync) sync = get(lib, &XSync, "XSync");
    decltype(&XDefaultRootWindow) root = get(lib, &XDefaultRootWindow, "XDefaultRootWindow");
    bool ok() const { return internAtom && getProperty && free && setErrorHandler && sync && root; }
};

// A check window that is gone (a window manager that died) is an X error,
// which must not end the game.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The window named by a window's WINDOW property, or 0.
Window WindowProperty(const Xlib& x, Display* d, Window w, Atom property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window named = 0;
    if (x.getProperty(d, w, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data && type == XA_WINDOW && format == 32 && count == 1)
        named = *reinterpret_cast<Window*>(data);
    if (data) x.free(data);
    return named;
}

// EWMH: the root's _NET_SUPPORTING_WM_CHECK names a window that names itself.
bool EwmhWindowManager(Display* d) {
    static const Xlib x;
    if (!x.ok()) return true;  // cannot tell: ask the usual way
    const Atom check = x.internAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    const Window root = x.root(d);
    const Window child = WindowProperty(x, d, root, check);
    if (!child) return false;
    x.sync(d, False);
    auto previous = x.setErrorHandler(IgnoreXError);
    const bool alive = WindowProperty(x, d, child, check) == child;
    x.sync(d, False);
    x.setErrorHandler(previous);
    return alive;
}

#endif

}  // namespace

bool WindowManagerRuns(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info)) return true;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) return EwmhWindowManager(info.info.x11.display);
#endif
    return true;
}
