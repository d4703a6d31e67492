#include "kit/desktop/notice.h"

#include <cstdio>

#include "kit/draw/font.h"

namespace {

constexpr int kNoticeTextBytes = 512;
constexpr int kLineHeight = 20;
constexpr int kTextInset = 6;
constexpr uint32_t kBandColour = 0x000000;
constexpr int kBandAlpha = 190;
constexpr uint32_t kTextColour = 0xFFD040;

struct Notice {
    char text[kNoticeTextBytes];
    int framesLeft;  // kNoticeForever: until cleared
    bool shown;
};

// Shown by the kit's core as the lowest window-only layer while any
// notice is, so frames without a notice cost nothing.
struct Notices {
    Notice slots[NOTICE_SLOT_COUNT];
} g_notices;

bool ValidSlot(int slot) { return slot >= 0 && slot < NOTICE_SLOT_COUNT; }

}  // namespace

void KitShowNotice(int slot, const char* text, int frames) {
    if (!ValidSlot(slot) || !text || frames == 0) return;
    Notice& n = g_notices.slots[slot];
    snprintf(n.text, sizeof n.text, "%s", text);
    n.framesLeft = frames;
    n.shown = true;
}

void KitClearNotice(int slot) {
    if (!ValidSlot(slot)) return;
    g_notices.slots[slot].shown = false;
}

const char* KitNoticeText(int slot) {
    return ValidSlot(slot) && g_notices.slots[slot].shown ? g_notices.slots[slot].text : "";
}

bool NoticesShown() {
    bool any = false;
    for (const Notice& n : g_notices.slots) any = any || n.shown;
    return any;
}

// The shown notices, one line each, on a dark band at the bottom.
void DrawNotices(Framebuffer& picture, int font) {
    int line = 0;
    for (Notice& n : g_notices.slots) {
        if (!n.shown) continue;
        const int top = Framebuffer::kHeight - kLineHeight * (line + 1);
        RasterRect(picture, BlendState{BLEND_ALPHA, kBandAlpha}, 0, top, Framebuffer::kWidth, top + kLineHeight,
                   kBandColour, true);
        if (font >= 0)
            FontDrawText(picture, BlendState{}, font, kTextInset, top + 2, kTextColour, n.text);
        ++line;
        if (n.framesLeft > 0 && --n.framesLeft == 0) n.shown = false;
    }
}

void NoticesReset() { g_notices = Notices{}; }
