#include "kit/backends/sdl/sdl_window.h"

#include "kit/backends/sdl/window_manager.h"
#include "kit/backends/window/window_fit.h"

namespace {

// The smallest window: a quarter of the picture each way.
constexpr int kMinimumWindowDivisor = 4;
// How long a new window waits for the window manager's frame before it is
// fitted without knowing it.
constexpr uint32_t kFrameWaitMillis = 500;

ScreenArea UsableArea(int display) {
    SDL_Rect r{};
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &r) != 0 || r.w <= 0 || r.h <= 0) {
        if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &r) != 0) return {};
    }
    return {r.x, r.y, r.w, r.h};
}

FrameExtents Frame(SDL_Window* window) {
    FrameExtents f;
    if (SDL_GetWindowBordersSize(window, &f.top, &f.left, &f.bottom, &f.right) != 0) f = FrameExtents{};
    return f;
}

// The display whose bounds hold the point, or -1.
int DisplayAt(int x, int y) {
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(i, &r) == 0 && x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h) return i;
    }
    return -1;
}

}  // namespace

bool SdlWindow::create(const KitConfig& config, const PlayerSettings& s) {
    width_ = config.width;
    height_ = config.height;
    wholeNumber_ = s.wholeNumberScaling;
    appliedScale_ = s.windowScale;
    const WindowPlace& kept = s.window;
    keptPlace_ = kept.placed && DisplayAt(kept.x, kept.y) >= 0;
    keptX_ = kept.x, keptY_ = kept.y;
    // A first guess without the frame, which is not known before the window
    // shows; afterEvents corrects it.
    const ScreenArea usable = UsableArea(keptPlace_ ? DisplayAt(kept.x, kept.y) : 0);
    WindowSize size{width_, height_};
    if (s.windowScale >= 1) size = ScaledWindowFits(s.windowScale, width_, height_, wholeNumber_, usable, {});
    else if (kept.width > 0 && kept.height > 0)
        size = WindowSizeFits({kept.width, kept.height}, {width_ / kMinimumWindowDivisor, height_ / kMinimumWindowDivisor},
                              usable, {});
    const int x = keptPlace_ ? kept.x : int(SDL_WINDOWPOS_CENTERED);
    const int y = keptPlace_ ? kept.y : int(SDL_WINDOWPOS_CENTERED);
    window_ = SDL_CreateWindow(config.caption.c_str(), x, y, size.width, size.height,
                               SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    fullscreen_ = fullscreenByManager_ = false;
    settlePending_ = window_ != nullptr;
    settleUntil_ = SDL_GetTicks() + kFrameWaitMillis;
    return window_ != nullptr;
}

void SdlWindow::setMinimumSize() {
    SDL_SetWindowMinimumSize(window_, width_ / kMinimumWindowDivisor, height_ / kMinimumWindowDivisor);
}

void SdlWindow::destroy() {
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
}

void SdlWindow::apply(const PlayerSettings& s) {
    if (s.fullscreen != fullscreen_) setFullscreen(s.fullscreen);
    // A chosen scale sizes the window once, when it is chosen; "fit"
    // leaves the window as the player drags it, as long as it fits.
    const bool wholeNumberChanged = s.wholeNumberScaling != wholeNumber_;
    wholeNumber_ = s.wholeNumberScaling;
    if ((s.windowScale != appliedScale_ || (wholeNumberChanged && s.windowScale >= 1)) && !fullscreen_) {
        appliedScale_ = s.windowScale;
        if (s.windowScale >= 1 && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED)) SDL_RestoreWindow(window_);
        // Chosen while fullscreen: sized once the window manager has put
        // the window back (putBack).
        if (!restorePending_) fitToScreen();
    }
}

void SdlWindow::afterEvents() {
    if (restorePending_ && window_) putBack();
    if (!settlePending_ || !window_) return;
    const FrameExtents f = Frame(window_);
    const bool framed = f.left || f.right || f.top || f.bottom;
    if (!framed && SDL_TICKS_PASSED(SDL_GetTicks(), settleUntil_) == SDL_FALSE && WindowManagerRuns(window_)) return;
    settlePending_ = false;
    if (fullscreen_) return;
    if (keptPlace_) SDL_SetWindowPosition(window_, keptX_, keptY_);
    fitToScreen();
}

// The window manager puts the window back where SDL last knew it, which
// for a window made fullscreen before its frame came is off by the frame:
// once it is back, it goes where it was.
void SdlWindow::putBack() {
    int w, h;
    SDL_GetWindowSize(window_, &w, &h);
    const FrameExtents f = Frame(window_);
    const bool back = !(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) && w == restoreW_ && h == restoreH_ &&
                      (f.left || f.right || f.top || f.bottom);
    if (!back && SDL_TICKS_PASSED(SDL_GetTicks(), settleUntil_) == SDL_FALSE) return;
    restorePending_ = false;
    if (restoreMaximised_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN)) return;
    // Given even where SDL believes the window is there already: what it
    // believes came before the frame was known.
    if (w != restoreW_ || h != restoreH_) SDL_SetWindowSize(window_, restoreW_, restoreH_);
    SDL_SetWindowPosition(window_, restoreX_, restoreY_);
    // A scale chosen while fullscreen.
    fitToScreen();
}

void SdlWindow::fitToScreen() {
    if (!window_ || fullscreen_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED)) return;
    const ScreenArea usable = UsableArea(SDL_GetWindowDisplayIndex(window_));
    if (usable.width <= 0) return;
    const FrameExtents frame = Frame(window_);
    int w, h, x, y;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GetWindowPosition(window_, &x, &y);
    const WindowSize size =
        appliedScale_ >= 1 ? ScaledWindowFits(appliedScale_, width_, height_, wholeNumber_, usable, frame)
                           : WindowSizeFits({w, h}, {width_ / kMinimumWindowDivisor, height_ / kMinimumWindowDivisor},
                                            usable, frame);
    if (size.width != w || size.height != h) SDL_SetWindowSize(window_, size.width, size.height);
    int nx = x, ny = y;
    PlaceInside(nx, ny, size, usable, frame);
    if (nx != x || ny != y) SDL_SetWindowPosition(window_, nx, ny);
}

WindowPlace SdlWindow::place() const {
    WindowPlace p;
    if (!window_) return p;
    if (fullscreen_) {
        p.width = restoreW_, p.height = restoreH_, p.x = restoreX_, p.y = restoreY_;
        p.placed = !restoreMaximised_;
    } else if (!(SDL_GetWindowFlags(window_) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))) {
        SDL_GetWindowSize(window_, &p.width, &p.height);
        SDL_GetWindowPosition(window_, &p.x, &p.y);
        p.placed = true;
    }
    return p;
}

void SdlWindow::raise() {
    if (!window_) return;
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window_);
    SDL_RaiseWindow(window_);
}

void SdlWindow::setCaption(const std::string& caption) {
    if (window_) SDL_SetWindowTitle(window_, caption.c_str());
}

void SdlWindow::setIcon(const uint32_t* argb, int width, int height) {
    if (!window_ || !argb) return;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), width, height, 32,
                                                           width * int(sizeof(uint32_t)), SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
}

// Under a window manager, fullscreen is asked of it the standard way (SDL's
// desktop fullscreen sets the EWMH state): it covers the display, frame
// and panels aside, and puts the window back, frame and all, when it ends.
// Moving and sizing a framed window by hand instead lands it off by the
// frame, differently in every manager. On a bare X server nobody answers
// that request: the window is then sized over its display by hand, which
// without a frame is exact.
void SdlWindow::setFullscreen(bool on) {
    if (on) {
        SDL_Rect bounds;
        const int display = SDL_GetWindowDisplayIndex(window_);
        if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) return;
        SDL_GetWindowPosition(window_, &restoreX_, &restoreY_);
        SDL_GetWindowSize(window_, &restoreW_, &restoreH_);
        if (settlePending_ && keptPlace_) restoreX_ = keptX_, restoreY_ = keptY_;
        settlePending_ = restorePending_ = false;
        restoreMaximised_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0;
        fullscreenByManager_ = WindowManagerRuns(window_);
        if (fullscreenByManager_) {
            if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return;
        } else {
            if (restoreMaximised_) SDL_RestoreWindow(window_);
            SDL_SetWindowBordered(window_, SDL_FALSE);
            SDL_SetWindowResizable(window_, SDL_FALSE);
            SDL_SetWindowPosition(window_, bounds.x, bounds.y);
            SDL_SetWindowSize(window_, bounds.w, bounds.h);
        }
        SDL_RaiseWindow(window_);
    } else if (fullscreenByManager_) {
        SDL_SetWindowFullscreen(window_, 0);
        restorePending_ = true;
        settleUntil_ = SDL_GetTicks() + kFrameWaitMillis;
    } else {
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowResizable(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, restoreW_, restoreH_);
        SDL_SetWindowPosition(window_, restoreX_, restoreY_);
        if (restoreMaximised_) SDL_MaximizeWindow(window_);
    }
    fullscreen_ = on;
}
