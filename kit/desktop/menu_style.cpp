/*
 * Draws the parts the menu pages have in common, each straight into the picture with no state
 * kept, so whatever is drawn later lies on top.
 */
#include "kit/desktop/menu_style.h"

#include "kit/draw/font.h"

void MenuDim(Framebuffer& picture) {
    RasterRect(picture, BlendState{BLEND_ALPHA, kMenuDimAlpha}, 0, 0, Framebuffer::kWidth, Framebuffer::kHeight,
               kMenuBlack, true);
}

void MenuPanel(Framebuffer& picture, int left, int top, int width, int height) {
    RasterRect(picture, BlendState{BLEND_ALPHA, kMenuPanelAlpha}, left, top, left + width, top + height,
               kMenuPanelColour, true);
    // The outline comes after the translucent fill and without its blend, so the panel colour does
    // not tint it.
    RasterRect(picture, BlendState{}, left, top, left + width, top + height, kMenuFrameColour, false);
}

uint32_t MenuChoice(Framebuffer& picture, int font, int markerX, int x, int y, bool chosen, const char* text) {
    const uint32_t colour = chosen ? kMenuSelectedColour : kMenuTextColour;
    if (chosen) FontDrawText(picture, BlendState{}, font, markerX, y, colour, ">");
    FontDrawText(picture, BlendState{}, font, x, y, colour, text);
    return colour;
}
