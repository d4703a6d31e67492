// "How to play": one page over the held picture, in the player's language,
// naming the keys as the player has bound them. Shown at the first start
// of the window game and from the pause menu; a window-only layer, so
// never in a screenshot or a trace.
#pragma once

#include "kit/desktop/bindings.h"
#include "kit/draw/raster.h"

// The page's lines in the current language, the keys' names filled in.
int HowToPlayLineCount();
void HowToPlayLine(int line, const Bindings& bindings, char* out, int size);
// The room a line has: the panel's inner width, from the line's left.
int HowToPlayLineWidth();
// Whether line is a heading (drawn in the large font).
bool HowToPlayHeading(int line);

// Drawn by the pause menu's layer. font and small: the menu's fonts.
void DrawHowToPlay(Framebuffer& picture, const Bindings& bindings, int font, int small);
