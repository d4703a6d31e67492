// The rasteriser of a build without FreeType (the web build, the Windows
// build): there are no faces, so a font draws only what the baked atlas
// (data/fonts.atlas) holds. A character the atlas lacks, which none of the
// game's own texts has but a key's name on the player's layout may, is
// drawn as the font's missing-glyph box, baked with the rest; a font the
// atlas lacks draws nothing.
#include "kit/draw/font_rasteriser.h"

void RasteriserStart() {}

int RasteriserFaceOf(const std::string&) { return -1; }

bool RasteriserAttach(Rendering&, int) { return false; }

void RasteriseGlyph(Rendering& r, char32_t codepoint, Glyph& g) {
    g.state = kFailed;
    if (codepoint == kMissingGlyphKey) return;
    const Glyph* box = FindGlyph(r, kMissingGlyphKey);
    if (box && box->state != kUnloaded) g = *box;
}

void RasteriserDetach(Rendering&) {}

void RasteriserReleasePages() {}

const char* RasteriserFacePath(Rendering&) { return ""; }

int RasteriserGlyphSource(Rendering&, uint32_t) { return -1; }
