// The window itself: made resizable at the size and place kept from the
// last start, sized by the player's chosen scale within the usable area of
// its display, made fullscreen and back, raised on request, titled and
// given its icon.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "kit/backends/backend.h"
#include "kit/desktop/player_settings.h"

class SdlWindow {
public:
    // False when SDL could not make the window. The settings give its first
    // size and place.
    bool create(const KitConfig& config, const PlayerSettings& settings);
    // The smallest size the player may drag it to: called once the present
    // path is chosen, as an OpenGL renderer may have made the window anew.
    void setMinimumSize();
    void destroy();
    SDL_Window* get() const { return window_; }
    // The window part of the player's settings: fullscreen and the scale.
    void apply(const PlayerSettings& settings);
    // After each batch of events: a new window, once the window manager has
    // put its frame around it, is moved and cut to fit the screen.
    void afterEvents();
    // The size and place to keep for the next start: the window's own, or
    // the one fullscreen returns to. Nothing placed while it is maximised.
    WindowPlace place() const;
    // Brought to the front (a second start of the game asked for it).
    void raise();
    void setCaption(const std::string& caption);
    void setIcon(const uint32_t* argb, int width, int height);

private:
    void setFullscreen(bool on);
    // Cuts the window to the usable area of its display and moves it inside.
    void fitToScreen();
    // After the window manager ended fullscreen: the size and place it had.
    void putBack();

    SDL_Window* window_ = nullptr;
    int width_ = kScreenWidth, height_ = kScreenHeight;
    int appliedScale_ = -1;
    bool wholeNumber_ = false;
    bool fullscreen_ = false;
    // Fullscreen through the window manager, which also undoes it.
    bool fullscreenByManager_ = false;
    int restoreX_ = 0, restoreY_ = 0, restoreW_ = 0, restoreH_ = 0;
    bool restoreMaximised_ = false;
    bool restorePending_ = false;
    // A new window waits for its frame before it is fitted; the kept place
    // is given again then, as the frame moved it. A window leaving
    // fullscreen waits as long at most to be back.
    bool settlePending_ = false;
    uint32_t settleUntil_ = 0;
    bool keptPlace_ = false;
    int keptX_ = 0, keptY_ = 0;
};
