// The run-time rasteriser behind the fonts: FreeType with faces found by
// fontconfig (font_freetype.cpp) on the desktop; a build without FreeType
// links font_without_freetype.cpp instead and draws only what the baked
// atlas holds.
#pragma once

#include <cstdint>
#include <string>

#include "kit/draw/font_rendering.h"

// Makes the rasteriser's process-wide state, so that it outlives the
// fonts' helper thread (made after it, so gone before it).
void RasteriserStart();
// The face a font's name resolves to (stand-ins and any face as the last
// resort): the same number for every name that finds the same face; -1
// when there is none or no rasteriser.
int RasteriserFaceOf(const std::string& name);
// Opens the rendering at face (from RasteriserFaceOf) and sets its em,
// bold strength and ascender from r.size and r.bold; false when it cannot.
bool RasteriserAttach(Rendering& r, int face);
// Rasterises one character into the rendering's atlas (attaching the face
// first for a rendering read from the baked atlas). Without a rasteriser,
// the glyph becomes the baked missing-glyph box.
void RasteriseGlyph(Rendering& r, char32_t codepoint, Glyph& g);
// The rendering's faces let go (at FontShutdown).
void RasteriserDetach(Rendering& r);
// Drops the font files' pages from memory between atlases.
void RasteriserReleasePages();
// The file of the rendering's own face ("" when none); which face of its
// chain draws a character (-1 none).
const char* RasteriserFacePath(Rendering& r);
int RasteriserGlyphSource(Rendering& r, uint32_t codepoint);
