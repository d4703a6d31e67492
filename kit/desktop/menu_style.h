// The look shared by the pause menu and its pages: colours, the panel, and
// the menu's face.
#pragma once

#include <cstdint>

#include "kit/draw/raster.h"

constexpr uint32_t kMenuBlack = 0x000000;
constexpr uint32_t kMenuPanelColour = 0x101828;
constexpr uint32_t kMenuFrameColour = 0x8090B0;
constexpr uint32_t kMenuTextColour = 0xE0E0E0;
constexpr uint32_t kMenuSelectedColour = 0xFFE060;
constexpr uint32_t kMenuHintColour = 0xA0A0A0;
constexpr int kMenuDimAlpha = 150;
constexpr int kMenuPanelAlpha = 230;
constexpr int kMenuPadding = 20;
constexpr const char* kMenuFace = "Meiryo UI";

// The dimmed picture under a panel, and the panel itself (framed).
void MenuDim(Framebuffer& picture);
void MenuPanel(Framebuffer& picture, int left, int top, int width, int height);
// One choice of a menu: its text at (x, y) in the chosen or the plain
// colour, with the ">" marker at markerX when chosen; the colour it took,
// for the line's other columns.
uint32_t MenuChoice(Framebuffer& picture, int font, int markerX, int x, int y, bool chosen, const char* text);
