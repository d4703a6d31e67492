#include "kit/backends/sdl/sdl_present.h"

#include <sys/prctl.h>

#include <cstdlib>
#include <cstring>

#include "kit/backends/sdl/present_path.h"
#include "kit/backends/sdl/sdl_clock.h"
#include "kit/kit.h"

namespace {

// The frame wait sleeps once, to the deadline itself: with the timer slack
// cut to kTimerSlackNanos a wake-up comes late by some tens of
// microseconds, well inside the interval's tolerance, and a spin to make
// up for it would cost about 1 % of a core at 60 Hz.
constexpr unsigned long kTimerSlackNanos = 1000;
// More frames late than this and the pacing starts afresh instead of
// rushing frames out to catch up.
constexpr int64_t kResyncPeriods = 4;
constexpr Uint32 kFramebufferFormat = SDL_PIXELFORMAT_RGB888;  // 0x00RRGGBB
// Forces the present path: "renderer" or "cpu" (for tests, and for players
// whose graphics driver misbehaves).
constexpr const char* kPresentVariable = "TORVEL_PRESENT";
constexpr const char* kDrmFolder = "/dev/dri";
constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER, without the GL headers

// The OpenGL renderer string of the current context (the renderer's), or
// nullptr when the renderer is not OpenGL.
const char* GlRendererString(const char* rendererName) {
    if (!rendererName || strncmp(rendererName, "opengl", 6) != 0) return nullptr;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    return getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
}

}  // namespace

bool SdlPresenter::open(SDL_Window* window, int width, int height) {
    window_ = window;
    // A window has either a renderer or a surface, never both: the path
    // is chosen here, once.
    const PresentWish wish = ParsePresentWish(getenv(kPresentVariable));
    if (wish == PresentWish::Renderer || (wish == PresentWish::Automatic && GraphicsDevicePresent(kDrmFolder)))
        openRenderer(wish == PresentWish::Renderer, width, height);
    return renderer_ || SDL_GetWindowSurface(window_);
}

void SdlPresenter::close() {
    lent_ = nullptr;
    closeRenderer();
    window_ = nullptr;
}

void SdlPresenter::startPacing(int refreshHz) {
    period_ = kNanosPerSecond / (refreshHz > 0 ? refreshHz : kRefreshHz);
    prctl(PR_SET_TIMERSLACK, kTimerSlackNanos, 0, 0, 0);
    nextFrame_ = 0;
}

// Holds every frame to the refresh period on our own clock: vsync is
// not to be had through a window surface. One of two pacers, on purpose:
// this one, at every present, paces every screen to the display; the
// flight also waits on its own deadline (FramePacingStep, flight/hud.cpp).
void SdlPresenter::waitForFrame() {
    const int64_t now = MonotonicNanos();
    if (nextFrame_ == 0 || now - nextFrame_ > kResyncPeriods * period_) {
        nextFrame_ = now + period_;
        return;
    }
    SleepUntilNanos(nextFrame_);
    nextFrame_ += period_;
}

int SdlPresenter::show(const uint32_t* pixels, int width, int height) {
    return renderer_ ? showByRenderer(pixels, width, height) : showBySurface(pixels, width, height);
}

// The window surface when it is the picture's size and layout. SDL
// frees a surface only when asked for one after the window changed size,
// which happens here and in show, never while events are handled.
uint32_t* SdlPresenter::frameMemory(int width, int height) {
    lent_ = nullptr;
    if (!window_ || renderer_) return nullptr;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || SDL_MUSTLOCK(surface) || surface->format->format != kFramebufferFormat ||
        surface->w != width || surface->h != height || surface->pitch != width * int(sizeof(uint32_t)))
        return nullptr;
    lent_ = static_cast<uint32_t*>(surface->pixels);
    return lent_;
}

// A renderer with a streaming texture of the picture's size, kept only
// when forced or when it runs on real graphics hardware; otherwise the
// window is left as it was for the CPU path.
void SdlPresenter::openRenderer(bool forced, int width, int height) {
    renderer_ = SDL_CreateRenderer(window_, -1, forced ? 0 : SDL_RENDERER_ACCELERATED);
    if (!renderer_) return;
    bool keep = forced;
    SDL_RendererInfo info{};
    if (!keep && SDL_GetRendererInfo(renderer_, &info) == 0)
        keep = RendererIsHardware(info.name, (info.flags & SDL_RENDERER_ACCELERATED) != 0,
                                  GlRendererString(info.name));
    if (keep)
        texture_ = SDL_CreateTexture(renderer_, kFramebufferFormat, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture_) closeRenderer();
}

void SdlPresenter::closeRenderer() {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
}

// The picture as a texture drawn into the letterbox of the drawable
// (pixels, not window units, on a high-DPI screen): nearest at
// whole-number scales, linear otherwise, the bars cleared black.
int SdlPresenter::showByRenderer(const uint32_t* pixels, int width, int height) {
    int outputWidth = 0, outputHeight = 0;
    if (SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight) != 0) return -1;
    box_ = FitPicture(outputWidth, outputHeight, width, height, wholeNumber_);
    if (SDL_UpdateTexture(texture_, nullptr, pixels, width * int(sizeof(uint32_t))) != 0) return -1;
    SDL_SetTextureScaleMode(texture_, box_.wholeNumber ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer_);
    const SDL_Rect where{box_.x, box_.y, box_.width, box_.height};
    if (SDL_RenderCopy(renderer_, texture_, nullptr, &where) != 0) return -1;
    SDL_RenderPresent(renderer_);
    return 0;
}

// The picture into the window surface: a straight copy when the window
// is the picture's size, else scaled into the letterbox.
int SdlPresenter::showBySurface(const uint32_t* pixels, int width, int height) {
    if (lent_ && pixels == lent_) {
        // Drawn in place: only sent. Should the window have changed size
        // since it was lent, the surface is made anew below, so the
        // picture is copied out of the old one first.
        lent_ = nullptr;
        if (SDL_UpdateWindowSurface(window_) == 0) return 0;
        moved_.assign(pixels, pixels + size_t(width) * size_t(height));
        pixels = moved_.data();
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return -1;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return -1;
    const bool direct = surface->format->format == kFramebufferFormat;
    if (direct && surface->w == width && surface->h == height) {
        for (int y = 0; y < height; ++y)
            memcpy(static_cast<uint8_t*>(surface->pixels) + size_t(y) * size_t(surface->pitch),
                   pixels + size_t(y) * size_t(width), size_t(width) * sizeof(uint32_t));
    } else {
        box_ = FitPicture(surface->w, surface->h, width, height, wholeNumber_);
        if (direct) {
            scaler_.scale(pixels, width, height, static_cast<uint32_t*>(surface->pixels), surface->w, surface->h,
                          surface->pitch, box_);
        } else {
            // An unusual surface format: scale, then convert.
            scratch_.resize(size_t(surface->w) * size_t(surface->h));
            scaler_.scale(pixels, width, height, scratch_.data(), surface->w, surface->h,
                          surface->w * int(sizeof(uint32_t)), box_);
            SDL_ConvertPixels(surface->w, surface->h, kFramebufferFormat, scratch_.data(),
                              surface->w * int(sizeof(uint32_t)), surface->format->format, surface->pixels,
                              surface->pitch);
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return SDL_UpdateWindowSurface(window_) == 0 ? 0 : -1;
}
