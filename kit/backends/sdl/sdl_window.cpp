#include "kit/backends/sdl/sdl_window.h"

#include "kit/desktop/player_settings.h"

namespace {

// The smallest window: a quarter of the picture each way.
constexpr int kMinimumWindowDivisor = 4;

}  // namespace

bool SdlWindow::create(const KitConfig& config) {
    width_ = config.width;
    height_ = config.height;
    window_ = SDL_CreateWindow(config.caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               config.width, config.height,
                               SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    fullscreen_ = false;
    appliedScale_ = -1;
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
    // leaves the window as the player drags it.
    if (s.windowScale != appliedScale_ && !s.fullscreen) {
        if (s.windowScale >= 1 && s.windowScale <= kMaxWindowScale) {
            SDL_RestoreWindow(window_);
            SDL_SetWindowSize(window_, width_ * s.windowScale, height_ * s.windowScale);
        }
        appliedScale_ = s.windowScale;
    }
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

// Borderless fullscreen by hand: a window without border covering its
// display, put back to the same size and place afterwards. It needs
// nothing of the window manager, so it works under any, or none.
void SdlWindow::setFullscreen(bool on) {
    if (on) {
        SDL_Rect bounds;
        const int display = SDL_GetWindowDisplayIndex(window_);
        if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) return;
        SDL_GetWindowPosition(window_, &restoreX_, &restoreY_);
        SDL_GetWindowSize(window_, &restoreW_, &restoreH_);
        restoreMaximised_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0;
        if (restoreMaximised_) SDL_RestoreWindow(window_);
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowResizable(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowSize(window_, bounds.w, bounds.h);
        SDL_RaiseWindow(window_);
    } else {
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowResizable(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, restoreW_, restoreH_);
        SDL_SetWindowPosition(window_, restoreX_, restoreY_);
        if (restoreMaximised_) SDL_MaximizeWindow(window_);
    }
    fullscreen_ = on;
}
