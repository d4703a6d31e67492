// State shared by the kit's own source files; not for game code.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit/backends/backend.h"
#include "kit/sound/mixer.h"
#include "kit/core/overlay.h"
#include "kit/draw/raster.h"

// KitInit sets up the session's fields and KitEnd clears them. Kept from
// one session to the next: config and startError (given before KitInit
// and read after it), and the framebuffers' memory.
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
    // Why the baked glyph atlas was not read at the last KitInit, or empty.
    std::string fontAtlasError;

    FramebufferMemory framebuffer;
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

    std::vector<Image> images;  // empty pixels: not decoded yet
    std::vector<bool> imageFailed;  // decoding found the file damaged
    bool picturesDecoded = false;   // at the first clear; later ones at once
    std::vector<std::string> imagePaths;

    std::unique_ptr<Mixer> mixer;
    std::vector<std::string> soundPaths;

    // Font handle h (1-based) is fontIndex[h - 1] in the font module.
    std::vector<int> fontIndex;
    std::vector<int> fontEntry;
    int defaultFont = -1;

    long frame = 0;
    uint64_t randomState = 0;
    // A replay's keys in place of the player's, and frames run unseen.
    KitKeySource* keySource = nullptr;
    bool silent = false;
    bool unseen = false;

    // Time spent held (inactive window, pause menu): the game's clock
    // leaves it out, so the game sees no time pass.
    int64_t heldMicros = 0;
};

KitState& Kit();
