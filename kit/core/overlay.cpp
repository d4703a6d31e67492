// Window-only layers over the shown picture, composed into a copy so the
// game's own frame never holds them.
#include "kit/core/overlay.h"

#include <cstring>

#include "kit/core/kit_core.h"
#include "kit/core/kit_state.h"
#include "kit/desktop/notice.h"
#include "kit/draw/draw_queue.h"

int KitAddOverlay(OverlayDraw draw, void* context) {
    KitState& k = Kit();
    for (int i = 0; i < kMaxOverlays; ++i)
        if (!k.overlays[i].draw) {
            k.overlays[i] = {draw, context};
            return i;
        }
    return -1;
}

void KitRemoveOverlay(int id) {
    if (id >= 0 && id < kMaxOverlays) Kit().overlays[id] = {};
}

const Framebuffer& KitShownPicture() {
    KitState& k = Kit();
    if (k.picture) DrawQueued(*k.picture);
    return k.lastShownIsCopy ? *k.shown : *k.picture;
}

bool KitAnyLayerShown() {
    if (NoticesShown()) return true;
    for (const KitState::Overlay& o : Kit().overlays)
        if (o.draw) return true;
    return false;
}

// The picture to show: the framebuffer itself, or a copy with the layers
// over it, so the game's own frame never holds them.
const Framebuffer& KitComposeShown() {
    KitState& k = Kit();
    DrawQueued(*k.picture);
    k.lastShownIsCopy = KitAnyLayerShown() && k.drawing;
    if (!k.lastShownIsCopy) return *k.picture;
    // The layered copy is shown in the window surface: a frame drawn there
    // moves out first.
    KitKeepPicture();
    if (!k.shown) k.shown = std::make_unique<Framebuffer>();
    std::memcpy(k.shown->pixels, k.picture->pixels, sizeof k.shown->pixels);
    // Notices first, under the other layers: those are a hold's, and no
    // notice starts while the game is held.
    if (NoticesShown()) DrawNotices(*k.shown, k.defaultFont);
    for (const KitState::Overlay& o : k.overlays)
        if (o.draw) o.draw(*k.shown, o.context);
    return *k.shown;
}

void OverlaysReset() {
    KitState& k = Kit();
    for (KitState::Overlay& o : k.overlays) o = {};
    k.lastShownIsCopy = false;
}
