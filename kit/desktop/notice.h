// Short notices for the player drawn over the window's picture (a save or a
// screenshot that failed): a window-only layer, never in the game's frame,
// its screenshots or its traces.
#pragma once

struct Framebuffer;

enum NoticeSlot { NOTICE_RECORDS, NOTICE_SCREENSHOT, NOTICE_ASSETS, NOTICE_SLOT_COUNT };

constexpr int kNoticeForever = -1;

// Shows the text in its slot for this many presented frames (or until
// cleared), replacing the slot's earlier text.
void KitShowNotice(int slot, const char* text, int frames);
void KitClearNotice(int slot);
// The text a slot shows now ("" when none): for tests.
const char* KitNoticeText(int slot);

// For the kit's core, which draws the notices under the other window-only
// layers (kit/core/overlay.h) while any is shown.
bool NoticesShown();
// Draws the shown notices in font (none: the bands alone); each drawing
// counts one frame off a notice's time.
void DrawNotices(Framebuffer& picture, int font);
// Clears every slot (at KitEnd).
void NoticesReset();
