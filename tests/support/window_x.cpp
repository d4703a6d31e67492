/*
 * Talks to an X server through functions looked up at run time: probing it, asking a window to
 * close, reading pixels and sending keys. X() and FakeKey() load their libraries on first use and
 * share them between calls. Each request opens a display connection of its own and closes it
 * before returning, so no connection state carries over. A missing library or a silent server
 * gives false, not a crash.
 */
#include "tests/support/window_x.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <cstring>

namespace {

// The members are initialised in the order they are declared, so lib has to stay first: each get()
// below reads it. A missing library or function leaves a null pointer, which ok() detects.
struct Xlib {
    void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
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
    decltype(&XStringToKeysym) stringToKeysym = get(&XStringToKeysym, "XStringToKeysym");
    decltype(&XKeysymToKeycode) keysymToKeycode = get(&XKeysymToKeycode, "XKeysymToKeycode");
    decltype(&XSetErrorHandler) setErrorHandler = get(&XSetErrorHandler, "XSetErrorHandler");
    decltype(&XSync) sync = get(&XSync, "XSync");
    bool ok() const {
        return openDisplay && closeDisplay && internAtom && sendEvent && flush && getImage && stringToKeysym &&
               keysymToKeycode && setErrorHandler && sync;
    }
};

// XTEST's one call, declared here: its header is not always installed.
using FakeKeyEvent = int (*)(Display*, unsigned int keycode, int isPress, unsigned long delay);

FakeKeyEvent FakeKey() {
    // Tried once per process: a failed load is remembered too, and each later call returns null.
    static void* lib = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    return lib ? reinterpret_cast<FakeKeyEvent>(dlsym(lib, "XTestFakeKeyEvent")) : nullptr;
}

// Loaded once and kept: Xlib does not like being unloaded.
Xlib& X() {
    static Xlib x;
    return x;
}

// Xlib's own handler ends the process on an error; a test must fail, not
// vanish and leave its game and X server running.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

bool XToolsLoaded() { return X().ok() && FakeKey(); }

bool DisplayAnswers(const std::string& display) {
    Xlib& x = X();
    // A failed connection is an ordinary answer here, since PrivateXServer asks repeatedly while
    // its server starts.
    Display* d = x.ok() ? x.openDisplay(display.c_str()) : nullptr;
    if (d) x.closeDisplay(d);
    return d != nullptr;
}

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
    // Format 32 means the data is read as the longs in data.l: first the protocol's atom, then a
    // timestamp.
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(x.internAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window. Success means the event was sent, not that the window has closed.
    const bool sent = x.sendEvent(d, window, False, NoEventMask, &ev) != 0;
    x.flush(d);
    x.closeDisplay(d);
    return sent;
}

bool WindowPixels(const std::string& display, unsigned long window, int width, int height,
                  std::vector<uint32_t>& out) {
    Xlib& x = X();
    if (!x.ok()) return false;
    Display* d = x.openDisplay(display.c_str());
    if (!d) return false;
    // A region off the screen is a BadMatch: no picture, not an exit.
    const XErrorHandler previous = x.setErrorHandler(IgnoreXError);
    XImage* img = x.getImage(d, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    // Waits until the server has handled everything, so that any error arrives while IgnoreXError
    // is still installed. The handler applies to the whole process, so the earlier one is put back
    // straight after.
    x.sync(d, False);
    x.setErrorHandler(previous);
    if (img) {
        // out is touched only when there is a picture. Rows follow each other without gaps: at
        // width 100, pixel (5, 2) lands at index 205. The mask drops whatever lies above the 24
        // colour bits.
        out.resize(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            for (int i = 0; i < width; ++i)
                out[size_t(y) * size_t(width) + size_t(i)] = uint32_t(img->f.get_pixel(img, i, y) & 0xFFFFFF);
        img->f.destroy_image(img);
    }
    x.closeDisplay(d);
    return img != nullptr;
}

bool PressKey(const std::string& display, const char* keysym, bool down) {
    Xlib& x = X();
    const FakeKeyEvent fake = FakeKey();
    if (!x.ok() || !fake) return false;
    Display* d = x.openDisplay(display.c_str());
    if (!d) return false;
    // XTEST takes the code of a physical key, not a keysym. The code is 0 when the keyboard has no
    // such key, and then nothing is sent.
    const KeyCode code = x.keysymToKeycode(d, x.stringToKeysym(keysym));
    // CurrentTime is 0 and stands in the delay argument, so the event goes out without delay. One
    // call makes one transition: a full keystroke takes a call with down true and another with
    // down false.
    const bool sent = code != 0 && fake(d, code, down ? True : False, CurrentTime) != 0;
    x.flush(d);
    x.closeDisplay(d);
    return sent;
}
