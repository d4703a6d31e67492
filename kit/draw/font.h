// Fonts: glyph atlases taken from the baked atlas (data/fonts.atlas) where
// it holds the font, else rasterised once with FreeType from faces
// resolved through fontconfig (with stand-ins for faces the machine
// lacks); text drawn from the atlases without allocating.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/draw/raster.h"

// Index of the new font, or -1. type: FONT_EDGE (1-pixel black edge) or
// FONT_PLAIN. size is the line height in pixels. Cheap: the face is looked
// up and the atlas built on the font's first use (or by FontWarmAll).
int FontCreate(const char* face, int size, int thickness, int type);
// UTF-8 text, top-left at (x, y), colour 0x00RRGGBB. Characters already in
// the atlas cost no allocation; a character seen for the first time is
// rasterised into the atlas's spare room.
void FontDrawText(Framebuffer& fb, BlendState blend, int font, int x, int y, uint32_t colour, const char* utf8);
// Gets every glyph of the text ready (the atlas built, new characters
// rasterised), so that drawing it later only reads the font and can run on
// any thread; top and bottom bound the rows it covers, relative to y.
void FontPrepareText(int font, const char* utf8, int& top, int& bottom);
// Waits for the atlases being built in the background, so that drawing
// from several threads finds nothing left to wait for.
void FontReadyForThreads();
// Builds the atlas of every font that has none yet: called at start-up when
// the kit draws, so no frame pays for it.
void FontWarmAll();
// The same on a helper thread, so the frames that draw no text go on
// meanwhile; the first font operation after it waits until it is done.
// first, when given, runs on that thread before the atlases are built.
void FontWarmAllInBackground(void (*first)() = nullptr);
// Every atlas made from now on holds the characters beyond ASCII of utf8
// (any text; each character once, in code point order) from the start,
// so drawing them never rasterises inside a frame.
void FontPreloadCharacters(const char* utf8);
// Frees every font (at kit end). Opened faces stay cached for the process,
// so a restarted kit finds them at once.
void FontShutdown();

// Takes the bytes of a baked atlas (baked_atlas.h) for every font made from
// now on that it holds; kept for the process. False, with why, for bytes
// that are not a whole atlas of this version: then no atlas is in use and
// fonts are rasterised at run time where the build can.
bool FontUseBakedAtlas(std::vector<uint8_t> bytes, std::string& why);
void FontForgetBakedAtlas();
bool FontHasBakedAtlas();
// The baked atlas of every font made so far, each with its characters
// beyond ASCII those given to FontPreloadCharacters (the bake tool).
std::vector<uint8_t> FontBakeAtlas();

// Inspection, for tests and tools.
// Whether the font draws from the baked atlas.
bool FontFromBakedAtlas(int font);
// How many characters fonts from the baked atlas have met that it lacks,
// in this process.
int FontCharactersNotBaked();
// The file of the font's own face ("" when no face could be found).
const char* FontFacePath(int font);
// Which face draws the character: 0 the font's own, 1 and up a fallback
// face, -1 none (the missing-glyph box is drawn).
int FontGlyphSource(int font, uint32_t codepoint);
// The characters beyond ASCII that every atlas holds from the start, in
// code point order: those of the game's texts, given at start-up.
const char* FontPreloadedCharacters();
// Pixels from one line's top to the next.
int FontLineHeight(int font);
