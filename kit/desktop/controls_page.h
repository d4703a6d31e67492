// The pause menu's controls page: every game key with its bindings (two
// keyboard keys, two pad inputs), RETURN on one to bind the next key or
// button pressed (Esc cancels), and a last line that puts the defaults
// back. The model is plain state worked by game key codes and the inputs
// the window captures, so tests drive it without a window.
#pragma once

#include "kit/desktop/bindings.h"
#include "kit/draw/raster.h"

constexpr int kControlsColumns = kKeySlots + kPadSlots;
constexpr int kControlsResetRow = kBindableCount;  // the line after the game keys

struct ControlsPage {
    int row = 0;
    int column = 0;  // 0..kKeySlots-1 keyboard slots, then the pad slots
    bool waiting = false;  // for the next key or button
    int movedFrom = -1;    // the game key the last binding was taken from, for the note
};

enum class ControlsAction { None, Changed, Back };

// One press of a game key while the page is shown.
ControlsAction ControlsPageKey(ControlsPage& page, Bindings& bindings, int code);
// The key (scancode) or pad input captured while waiting (the other -1).
// Changed when it was bound.
ControlsAction ControlsPageCaptured(ControlsPage& page, Bindings& bindings, int scancode, int padInput);

// The game key's name on the page, in the current language.
const char* ControlsKeyLabel(int index);
// What a slot shows: the key's label on the player's layout, a pad input's
// name, "-" when empty.
void ControlsSlotText(const Bindings& bindings, int index, int column, char* out, int size);

// Drawn by the pause menu's layer. font and small: the menu's fonts.
void DrawControlsPage(Framebuffer& picture, const ControlsPage& page, const Bindings& bindings, int font, int small);
