/*
 * Two probes of a live X11 window: one asks it to close, the other measures how much of it is not
 * black. Both go through one table of function pointers filled from libX11 on first use, and give
 * up if an entry is missing. Each call opens its own display connection and closes it before
 * returning, so nothing but the table outlives a call.
 */
#include "tests/window_x.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <cstring>

namespace {

struct Xlib {
    // Must stay the first member: members initialise in declaration order, and each pointer below
    // is looked up through it.
    void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    // The first argument only supplies the pointer type; its value is not used.
    template <typename F>
    F get(F, const char* name) const {
        return lib ? reinterpret_cast<F>(dlsym(lib, name)) : nullptr;
    }
    decltype(&XOpenDisplay) openDisplay = get(&XOpenDisplay, "XOpenDisplay");
    decltype(&XCloseDisplay) closeDisplay = get(&XCloseDisplay, "XCloseDisplay");
    decltype(&XInternAtom) internAtom = get(&XInternAtom, "XInternAtom");
    decltype(&XSendEvent) sendEvent = get(&XSendEvent, "XSendEvent");
    decltype(&XFlush) flush = get(&XFlush, "XFlush");
    decltype(&XGetImage) getImage = get(&XGetImage, "XGetImage");
    bool ok() const { return openDisplay && closeDisplay && internAtom && sendEvent && flush && getImage; }
};

// Loaded once and kept: Xlib does not like being unloaded.
Xlib& X() {
    static Xlib x;
    return x;
}

}  // namespace

bool XToolsLoaded() { return X().ok(); }

bool AskWindowToClose(const std::string& display, unsigned long window) {
    Xlib& x = X();
    if (!x.ok()) return false;
    Display* d = x.openDisplay(display.c_str());
    if (!d) return false;
    XEvent ev;
    std::memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = x.internAtom(d, "WM_PROTOCOLS", False);
    // Format 32 means the payload is read as longs, hence data.l.
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(x.internAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    // True means the event went out, not that the window has closed.
    const bool sent = x.sendEvent(d, window, False, NoEventMask, &ev) != 0;
    x.flush(d);
    x.closeDisplay(d);
    return sent;
}

double WindowLitShare(const std::string& display, unsigned long window, int width, int height) {
    Xlib& x = X();
    if (!x.ok()) return -1;
    Display* d = x.openDisplay(display.c_str());
    if (!d) return -1;
    XImage* img = x.getImage(d, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    double share = -1;
    if (img) {
        long lit = 0;
        // The mask drops bits above the low 24, so a set top byte does not make a black pixel lit.
        for (int y = 0; y < height; ++y)
            for (int i = 0; i < width; ++i) lit += (img->f.get_pixel(img, i, y) & 0xFFFFFF) != 0;
        share = double(lit) / (double(width) * height);
        img->f.destroy_image(img);
    }
    x.closeDisplay(d);
    return share;
}
