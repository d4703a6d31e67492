#include "kit/desktop/menu_style.h"

void MenuDim(Framebuffer& picture) {
    RasterRect(picture, BlendState{BLEND_ALPHA, kMenuDimAlpha}, 0, 0, Framebuffer::kWidth, Framebuffer::kHeight,
               kMenuBlack, true);
}

void MenuPanel(Framebuffer& picture, int left, int top, int width, int height) {
    RasterRect(picture, BlendState{BLEND_ALPHA, kMenuPanelAlpha}, left, top, left + width, top + height,
               kMenuPanelColour, true);
    RasterRect(picture, BlendState{}, left, top, left + width, top + height, kMenuFrameColour, false);
}
