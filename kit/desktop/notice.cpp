#include "kit/desktop/notice.h"

#include <cstdio>

#include "kit/draw/font.h"
#include "kit/core/kit_state.h"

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

struct Notices {
    Notice slots[NOTICE_SLOT_COUNT];
    int overlay = -1;
} g_notices;

void UpdateOverlay();

// The shown notices, one line each, on a dark band at the bottom.
void DrawNotices(Framebuffer& picture, void*) {
    int line = 0;
    for (Notice& n : g_notices.slots) {
        if (!n.shown) continue;
        const int top = Framebuffer::kHeight - kLineHeight * (line + 1);
        RasterRect(picture, BlendState{BLEND_ALPHA, kBandAlpha}, 0, top, Framebuffer::kWidth, top + kLineHeight,
                   kBandColour, true);
        if (Kit().defaultFont >= 0)
            FontDrawText(picture, BlendState{}, Kit().defaultFont, kTextInset, top + 2, kTextColour, n.text);
        ++line;
        if (n.framesLeft > 0 && --n.framesLeft == 0) n.shown = false;
    }
    UpdateOverlay();
}

// The layer is there only while some notice is, so frames without a notice
// cost nothing.
void UpdateOverlay() {
    bool any = false;
    for (const Notice& n : g_notices.slots) any = any || n.shown;
    if (any && g_notices.overlay < 0) g_notices.overlay = KitAddOverlay(DrawNotices, nullptr);
    if (!any && g_notices.overlay >= 0) {
        KitRemoveOverlay(g_notices.overlay);
        g_notices.overlay = -1;
    }
}

bool ValidSlot(int slot) { return slot >= 0 && slot < NOTICE_SLOT_COUNT; }

}  // namespace

void KitShowNotice(int slot, const char* text, int frames) {
    if (!ValidSlot(slot) || !text || frames == 0) return;
    Notice& n = g_notices.slots[slot];
    snprintf(n.text, sizeof n.text, "%s", text);
    n.framesLeft = frames;
    n.shown = true;
    UpdateOverlay();
}

void KitClearNotice(int slot) {
    if (!ValidSlot(slot)) return;
    g_notices.slots[slot].shown = false;
    UpdateOverlay();
}

const char* KitNoticeText(int slot) {
    return ValidSlot(slot) && g_notices.slots[slot].shown ? g_notices.slots[slot].text : "";
}
