// State shared by the kit's own source files; not for game code.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit/backends/backend.h"
#include "kit/sound/mixer.h"
#include "kit/core/overlay.h"
#include "kit/draw/raster.h"

struct KitState {
    KitConfig config;
    KitBackend* backend = nullptr;
    std::unique_ptr<KitBackend> ownedBackend;
    bool started = false;
    bool canDraw = true;   // the backend shows or keeps pixels at all
    bool drawing = true;   // the frame being built is drawn
    // The window game builds its glyph atlases after showing its first
    // frame (the title draws no text); test backends build them at once.
    bool warmFontsLater = false;
    std::string startError;

    std::unique_ptr<Framebuffer> framebuffer;
    // The frame being drawn and shown: the framebuffer, or memory the
    // backend lent for this frame (its window surface), which lasts only
    // until the backend handles events or shows anything else.
    Framebuffer* picture = nullptr;
    // The game's frame with the window-only layers drawn over it; made only
    // while some layer is set.
    std::unique_ptr<Framebuffer> shown;
    bool lastShownIsCopy = false;
    struct Overlay {
        OverlayDraw draw = nullptr;
        void* context = nullptr;
    } overlays[kMaxOverlays];
    BlendState blend;

    std::vector<Image> images;
    std::vector<std::string> imagePaths;

    std::unique_ptr<Mixer> mixer;
    std::vector<std::string> soundPaths;

    // Font handle h (1-based) is fontIndex[h - 1] in the font module.
    std::vector<int> fontIndex;
    std::vector<int> fontEntry;
    int defaultFont = -1;

    long frame = 0;
    uint64_t randomState = 0;

    // Time spent held (inactive window, pause menu): the game's clock
    // leaves it out, so the game sees no time pass.
    int64_t heldMicros = 0;
    int pauseFont = -1;
    int pauseSmallFont = -1;
};

KitState& Kit();

// Moves the frame out of memory lent by the backend into the framebuffer,
// before anything else is shown over it or instead of it.
void KitKeepPicture();
// The picture to show: the framebuffer, or a copy with the window-only
// layers over it.
const Framebuffer& KitComposeShown();
// Holds the game while the window is inactive or the pause key was pressed
// (held_frame.cpp); non-zero when the player quit or closed the window.
int KitHoldIfNeeded();

// Trace helpers shared by the kit's source files.
const char* ImagePathForTrace(int image);
const char* SoundPathForTrace(int sound);
// Writes text as a quoted trace field, escaping " and \ with a backslash.
void QuoteForTrace(const char* text, char* out, int outSize);

// Puts the player's volume, mute and music setting into the mixer (after
// KitInit and after each sound is loaded, so the music obeys from its start).
void KitApplySoundSettings();
// For the window's own controls (pause menu, fullscreen keys): applies the
// changed settings and tells the shell, which keeps them.
struct PlayerSettings;
void KitSettingsChangedInWindow(const PlayerSettings& settings);
double MasterGainFor(const PlayerSettings& settings);
