// Window-only layers: what is drawn over the game's finished picture when it
// is shown (the pause menu, the held-frame notice, a failed-save notice),
// never into the framebuffer that screenshots, traces and the game see.
#pragma once

#include "kit/draw/raster.h"

using OverlayDraw = void (*)(Framebuffer& picture, void* context);

constexpr int kMaxOverlays = 8;

// Adds a layer drawn over every presented frame, after the layers added
// before it. Returns its id, or -1 when every place is taken.
int KitAddOverlay(OverlayDraw draw, void* context);
void KitRemoveOverlay(int id);
// The picture of the last present: the game's frame with the layers over it
// (for tests).
const Framebuffer& KitShownPicture();

// For the kit's own files.
// The picture to show: the framebuffer, or a copy with the window-only
// layers over it.
const Framebuffer& KitComposeShown();
// Whether some layer is set.
bool KitAnyLayerShown();
// Takes every layer away (at KitEnd): a layer's owner is gone with the
// session.
void OverlaysReset();
