// The window itself: made resizable at the picture's size, sized by the
// player's chosen scale, made fullscreen and back by hand, titled and given
// its icon.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "kit/backends/backend.h"

class SdlWindow {
public:
    // False when SDL could not make the window.
    bool create(const KitConfig& config);
    // The smallest size the player may drag it to: called once the present
    // path is chosen, as an OpenGL renderer may have made the window anew.
    void setMinimumSize();
    void destroy();
    SDL_Window* get() const { return window_; }
    // The window part of the player's settings: fullscreen and the scale.
    void apply(const PlayerSettings& settings);
    void setCaption(const std::string& caption);
    void setIcon(const uint32_t* argb, int width, int height);

private:
    void setFullscreen(bool on);

    SDL_Window* window_ = nullptr;
    int width_ = kScreenWidth, height_ = kScreenHeight;
    int appliedScale_ = -1;
    bool fullscreen_ = false;
    int restoreX_ = 0, restoreY_ = 0, restoreW_ = 0, restoreH_ = 0;
    bool restoreMaximised_ = false;
};
