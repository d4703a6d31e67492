// Fonts: faces resolved through fontconfig (with stand-ins for faces the
// machine lacks), glyphs rasterised once with FreeType into atlases, text
// drawn from the atlases without allocating.
#pragma once

#include <cstdint>

#include "kit/raster.h"

// Index of the new font, or -1. type: FONT_EDGE (1-pixel black edge) or
// FONT_PLAIN. The kit's default font for PrintText is FontCreate("", 16, ...).
int FontCreate(const char* face, int size, int thickness, int type);
// UTF-8 text, top-left at (x, y), colour 0x00RRGGBB.
void FontDrawText(Framebuffer& fb, BlendState blend, int font, int x, int y, uint32_t colour, const char* utf8);
// Frees every font (at kit end).
void FontShutdown();
