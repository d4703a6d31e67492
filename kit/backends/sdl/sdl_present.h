// Showing the picture in the window, on one of two paths chosen when the
// window opens (present_path.h): a streaming texture through SDL's
// renderer, or our CPU scaler into the window surface, which can also lend
// its memory for the kit to draw the next frame into. Either way the
// picture is letterboxed into the window. Frames are paced to the refresh
// period by frame_pacer.h: shown at once, the wait before the next input.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "kit/backends/sdl/sdl_clock.h"
#include "kit/backends/window/cpu_scaler.h"
#include "kit/backends/window/frame_pacer.h"
#include "kit/backends/window/letterbox.h"
#include "kit/kit.h"

class SdlPresenter {
public:
    // Chooses the path for the window, of a picture width x height. False
    // when neither can draw to the window.
    bool open(SDL_Window* window, int width, int height);
    void close();
    // Paces presents to refreshHz from now on.
    void startPacing(int refreshHz);
    // The frame clock starts afresh (after a hold, which is no frame's work).
    void restartPacing() { pacer_.restart(), workStart_ = 0; }
    // Waits until shortly before the next frame is due, before its
    // messages and keys are read.
    void waitForFrame();
    // A sleep inside the frame (a screen pacing itself), kept apart from
    // the frame's work.
    void sleepInFrame(int64_t nanos);
    // Shows a game frame at once and notes it for the pacing.
    int showFrame(const uint32_t* pixels, int width, int height);
    // Shows a picture outside the pacing (a held frame); the same held
    // picture into the same window surface is sent again without scaling.
    int show(const uint32_t* pixels, int width, int height);
    // The window changed size: its surface is made anew.
    void windowResized() { heldKept_ = false, wholeSurface_ = true; }
    // The display lost the window's pixels: all of them are sent again.
    void windowExposed() { wholeSurface_ = true; }
    // The window surface when it is the picture's size and layout, for the
    // kit to draw into; it stays lent until the next show or call here.
    uint32_t* frameMemory(int width, int height);
    void setWholeNumber(bool wholeNumber) { wholeNumber_ = wholeNumber; }
    const char* path() const { return renderer_ ? "renderer" : "cpu"; }

private:
    void openRenderer(bool forced, int width, int height);
    void closeRenderer();
    int showByRenderer(const uint32_t* pixels, int width, int height);
    int showBySurface(const uint32_t* pixels, int width, int height, bool held);
    bool heldUnchanged(const uint32_t* pixels, int width, int height, const SDL_Surface* surface) const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    CpuScaler scaler_;
    Letterbox box_;
    bool wholeNumber_ = false;
    std::vector<uint32_t> scratch_;
    uint32_t* lent_ = nullptr;  // the surface's pixels, drawn into by the kit this frame
    std::vector<uint32_t> moved_;
    // The held picture last scaled into the surface, and where.
    std::vector<uint32_t> held_;
    const SDL_Surface* heldSurface_ = nullptr;
    Letterbox heldBox_;
    bool heldKept_ = false;
    // The next scale writes and sends the whole surface, bars and all;
    // after it, the bars are kept and only the picture's box is sent.
    bool wholeSurface_ = true;
    const SDL_Surface* barsSurface_ = nullptr;
    Letterbox barsBox_;
    FramePacer pacer_;
    int64_t workStart_ = 0;  // when the frame's input was read
    int64_t slept_ = 0;      // slept inside the frame since
};
