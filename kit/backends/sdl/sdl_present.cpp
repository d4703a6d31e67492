#include "kit/backends/sdl/sdl_present.h"

#include <sys/prctl.h>

#include <cstdlib>
#include <cstring>

#include "kit/backends/sdl/present_path.h"
#include "kit/backends/sdl/sdl_clock.h"
#include "kit/kit.h"

namespace {

// The frame wait sleeps once, to its time: with the timer slack cut to
// kTimerSlackNanos a wake-up comes late by some tens of microseconds, well
// inside the pacer's margin, and a spin to make up for it would cost about
// 1 % of a core at 60 Hz.
constexpr unsigned long kTimerSlackNanos = 1000;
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
    pacer_.start(kNanosPerSecond / (refreshHz > 0 ? refreshHz : kRefreshHz));
    prctl(PR_SET_TIMERSLACK, kTimerSlackNanos, 0, 0, 0);
}

// Our own clock paces every frame: vsync is not to be had through a window
// surface. The flight also waits on a deadline of its own (FramePacingStep,
// flight/hud.cpp); the pacer takes its phase from the frames that shows.
void SdlPresenter::waitForFrame() {
    const int64_t wake = pacer_.inputTime();
    if (wake > MonotonicNanos()) SleepUntilNanos(wake);
    workStart_ = MonotonicNanos();
    slept_ = 0;
}

void SdlPresenter::sleepInFrame(int64_t nanos) {
    const int64_t from = MonotonicNanos();
    SleepNanos(nanos);
    slept_ += MonotonicNanos() - from;
}

int SdlPresenter::showFrame(const uint32_t* pixels, int width, int height) {
    heldKept_ = false;
    const int result = renderer_ ? showByRenderer(pixels, width, height) : showBySurface(pixels, width, height, false);
    const int64_t now = MonotonicNanos();
    pacer_.shown(workStart_ ? workStart_ : now, now, slept_);
    return result;
}

int SdlPresenter::show(const uint32_t* pixels, int width, int height) {
    return renderer_ ? showByRenderer(pixels, width, height) : showBySurface(pixels, width, height, true);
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

bool SdlPresenter::heldUnchanged(const uint32_t* pixels, int width, int height, const SDL_Surface* surface) const {
    return heldKept_ && surface == heldSurface_ && held_.size() == size_t(width) * size_t(height) &&
           heldBox_.x == box_.x && heldBox_.y == box_.y && heldBox_.width == box_.width &&
           heldBox_.height == box_.height && heldBox_.wholeNumber == box_.wholeNumber &&
           std::memcmp(held_.data(), pixels, held_.size() * sizeof(uint32_t)) == 0;
}

// The picture into the window surface: a straight copy when the window
// is the picture's size, else scaled into the letterbox.
int SdlPresenter::showBySurface(const uint32_t* pixels, int width, int height, bool held) {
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
        // A held picture shown again (the window uncovered, a key that
        // changed nothing) is in the surface already.
        const bool scaled = !(held && heldUnchanged(pixels, width, height, surface));
        // The bars stay in the surface and on the display once there.
        const bool whole = wholeSurface_ || surface != barsSurface_ || !direct || box_.x != barsBox_.x ||
                           box_.y != barsBox_.y || box_.width != barsBox_.width || box_.height != barsBox_.height;
        scaler_.writeBars(whole);
        if (scaled && direct) {
            scaler_.scale(pixels, width, height, static_cast<uint32_t*>(surface->pixels), surface->w, surface->h,
                          surface->pitch, box_);
        } else if (scaled) {
            // An unusual surface format: scale, then convert.
            scratch_.resize(size_t(surface->w) * size_t(surface->h));
            scaler_.scale(pixels, width, height, scratch_.data(), surface->w, surface->h,
                          surface->w * int(sizeof(uint32_t)), box_);
            SDL_ConvertPixels(surface->w, surface->h, kFramebufferFormat, scratch_.data(),
                              surface->w * int(sizeof(uint32_t)), surface->format->format, surface->pixels,
                              surface->pitch);
        }
        if (scaled && held) {
            held_.assign(pixels, pixels + size_t(width) * size_t(height));
            heldSurface_ = surface;
            heldBox_ = box_;
        }
        heldKept_ = held;
        if (!whole) {
            if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
            const SDL_Rect box{box_.x, box_.y, box_.width, box_.height};
            return SDL_UpdateWindowSurfaceRects(window_, &box, 1) == 0 ? 0 : -1;
        }
        wholeSurface_ = false;
        barsSurface_ = surface;
        barsBox_ = box_;
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return SDL_UpdateWindowSurface(window_) == 0 ? 0 : -1;
}
