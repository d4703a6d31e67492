// Holding the game: while the window is inactive or the pause menu is open,
// no game frame runs, the game's sounds stand still (the music plays on,
// softer) and the kit's clock stands still;
// the window keeps showing the last frame with a dim layer over it (and the
// menu). Entered from PumpMessages, so the game sees a hold as nothing more
// than a later next frame.
#include "kit/core/held_frame.h"

#include "kit/core/kit_core.h"
#include "kit/core/kit_state.h"
#include "kit/core/overlay.h"
#include "kit/desktop/pause_menu.h"
#include "kit/desktop/player_settings.h"
#include "kit/core/settings_in_force.h"

namespace {

// Keys that work the menu, watched for fresh presses.
// ESCAPE stays last: a press of it opens the menu over an inactive window.
constexpr int kMenuKeys[] = {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_RETURN, KEY_BACK, KEY_ESCAPE};
constexpr int kMenuKeyCount = int(sizeof kMenuKeys / sizeof kMenuKeys[0]);

struct HoldState {
    PauseMenu menu;
    bool howToPlay = false;  // asked for at the first start
    bool escapeWasDown = false;
    bool keyWasDown[kMenuKeyCount] = {};
    bool runAtStake = false;
    bool askToQuit = false;  // a close request turned into the question
};
HoldState g_hold;
// Set once by the shell for the process, so it outlives a kit session.
EndAsked g_endAsked = nullptr;

// A close while held: true when it became the question (a run at stake and
// no question shown yet), false when the game is to end.
bool AskInsteadOfClosing(PauseMenu& menu, KitBackend& b) {
    if (PauseMenuAsksToQuit(menu) || !g_hold.runAtStake || !b.keepOpen()) return false;
    PauseMenuAskToQuit(menu, !menu.open);
    return true;
}

void ShowHeld(KitState& k) {
    const Framebuffer& picture = KitComposeShown();
    k.backend->showHeld(picture.pixels, Framebuffer::kWidth, Framebuffer::kHeight);
}

// The layer for the current state of the hold; -1 when none is wanted.
int SetLayer(int current, bool menu, bool& wasMenu) {
    if (current >= 0 && menu == wasMenu) return current;
    if (current >= 0) KitRemoveOverlay(current);
    wasMenu = menu;
    return KitAddOverlay(menu ? DrawPauseMenu : DrawInactiveNotice, &g_hold.menu);
}

// Fresh presses of the menu keys since the last look, applied in order.
// Returns Quit when the player quit, Resume when the menu closed.
PauseAction MenuKeys(KitBackend& b, bool& changed) {
    PauseAction result = PauseAction::None;
    for (int i = 0; i < kMenuKeyCount; ++i) {
        const bool down = b.keyDown(kMenuKeys[i]);
        const bool fresh = down && !g_hold.keyWasDown[i];
        g_hold.keyWasDown[i] = down;
        if (!fresh || result != PauseAction::None) continue;
        const PauseAction a = PauseMenuKey(g_hold.menu, kMenuKeys[i]);
        changed = true;
        if (a == PauseAction::Changed)
            KitSettingsChangedInWindow(g_hold.menu.settings);
        else
            result = a;
    }
    return result;
}

}  // namespace

int KitHoldIfNeeded() {
    KitState& k = Kit();
    KitBackend& b = *k.backend;
    const bool escape = b.keyDown(KEY_ESCAPE);
    const bool pause = (escape && !g_hold.escapeWasDown) || g_hold.howToPlay || g_hold.askToQuit;
    g_hold.escapeWasDown = escape;
    if (!pause && b.active()) return 0;

    PauseMenu& menu = g_hold.menu;
    menu.open = pause;
    menu.selected = 0;
    menu.page = g_hold.howToPlay ? PausePage::HowToPlay : PausePage::Main;
    menu.howToPlayAtStart = g_hold.howToPlay;
    menu.runAtStake = g_hold.runAtStake;
    menu.askedByClose = false;
    if (g_hold.askToQuit) PauseMenuAskToQuit(menu, true);
    g_hold.askToQuit = false;
    const bool firstStart = g_hold.howToPlay;
    g_hold.howToPlay = false;
    for (int i = 0; i < kMenuKeyCount; ++i) g_hold.keyWasDown[i] = b.keyDown(kMenuKeys[i]);
    // The held frame is shown with layers over it, again and again.
    KitKeepPicture();
    b.setHeld(true);
    KitHoldSounds(true);
    const int64_t heldFrom = b.nowMicros();
    bool wasMenu = false;
    int layer = -1;
    int closed = 0;
    bool redraw = true;
    for (;;) {
        menu.settings = KitCurrentSettings();
        // The menu stays over an inactive window; a notice says why it is held.
        layer = SetLayer(layer, menu.open, wasMenu);
        if (redraw) ShowHeld(k);
        const bool capturing = PauseMenuWaitsForInput(menu);
        b.captureInput(capturing);
        bool changed = false;
        if (b.waitHeld(redraw) != 0) {
            if (!AskInsteadOfClosing(menu, b)) {
                closed = 1;
                break;
            }
            changed = true;
        }
        if (g_endAsked && g_endAsked()) {
            closed = 1;
            break;
        }
        int scancode, padInput;
        if (capturing && b.takeCapturedInput(scancode, padInput)) {
            if (PauseMenuCaptured(menu, scancode, padInput) == PauseAction::Changed)
                KitSettingsChangedInWindow(menu.settings);
            changed = true;
        }
        if (menu.open) {
            const PauseAction a = MenuKeys(b, changed);
            if (a == PauseAction::Quit) {
                closed = 1;
                break;
            }
            if (a == PauseAction::Resume) menu.open = false;
        } else if (b.keyDown(KEY_ESCAPE) && !g_hold.keyWasDown[kMenuKeyCount - 1]) {
            menu.open = changed = true;  // pause pressed while inactive
        }
        for (int i = 0; i < kMenuKeyCount; ++i) g_hold.keyWasDown[i] = b.keyDown(kMenuKeys[i]);
        if (!menu.open && b.active()) break;
        redraw = redraw || changed || menu.open != wasMenu;
    }
    if (layer >= 0) KitRemoveOverlay(layer);
    b.captureInput(false);
    KitHoldSounds(false);
    // Seen once: the settings are kept, so a later start skips the page.
    if (firstStart && !closed) KitSettingsChangedInWindow(KitCurrentSettings());
    menu.open = false;
    g_hold.escapeWasDown = b.keyDown(KEY_ESCAPE);
    b.setHeld(false);
    k.heldMicros += b.nowMicros() - heldFrom;
    return closed;
}

void HoldReset() { g_hold = HoldState{}; }

void KitSetRunAtStake(bool atStake) { g_hold.runAtStake = atStake; }

bool KitAskBeforeClosing() {
    KitState& k = Kit();
    if (!g_hold.runAtStake || !k.backend || !k.backend->keepOpen()) return false;
    g_hold.askToQuit = true;
    return true;
}

void KitOnEndAsked(EndAsked asked) { g_endAsked = asked; }

void KitShowHowToPlayAtStart() { g_hold.howToPlay = true; }
