// What the font code keeps of one face at one size and style: its glyphs'
// metrics and their boxes in an atlas. Shared by the font operations
// (font.cpp), the baked atlas (font_bake.cpp) and the run-time rasteriser
// (font_freetype.cpp, or font_without_freetype.cpp in builds without
// FreeType); none of it names FreeType.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct RasteriserFace;  // the rasteriser's own state of a rendering

constexpr int kFontPad = 1;  // room for the edge around each glyph
// Where the glyph drawn for characters no face holds (the face's
// missing-glyph box) is kept in a baked atlas: a code point no face maps.
constexpr char32_t kMissingGlyphKey = 0x10FFFF;

// kInBakedAtlas: a glyph of a rendering made from the baked atlas whose
// coverage is still only in the atlas's bytes (its offset is there); it is
// copied into the rendering's own atlas the first time it is asked for, so
// only the glyphs a game draws take memory. Never stored in a file.
enum GlyphState : uint8_t { kUnloaded, kLoaded, kBlank, kFailed, kInBakedAtlas };

struct Glyph {
    uint32_t offset = 0;  // of the box's first plane in the atlas (kInBakedAtlas: of its baked coverage)
    int16_t w = 0, h = 0;
    int16_t left = 0, top = 0;  // from the pen and the text's top to the box
    int32_t advance = 0;        // 26.6 pixels
    uint8_t state = kUnloaded;
    int8_t source = -1;  // index in the face chain
};

struct ExtraGlyph {
    char32_t codepoint = 0;
    Glyph glyph;
};

// One face at one size and style with its glyphs: fonts that differ only
// in ways that draw the same (the game's thickness 1, 3 and 5) share one.
struct Rendering {
    std::string faceName;  // as the first font that made it asked
    int size = 0;
    bool bold = false;
    bool edge = false;
    int32_t em = 0;            // 26.6
    int32_t boldStrength = 0;  // 26.6
    int ascender = 0;
    bool fromBake = false;

    int ownFace = -1;                // the rasteriser's face, -1 unknown
    RasteriserFace* face = nullptr;  // null: no run-time rasteriser (yet)

    Glyph ascii[128];
    std::vector<ExtraGlyph> extra;  // open addressing, a power of 2 long
    int extraCount = 0;

    // The glyphs' boxes one after another, each w x h coverage and then
    // (edged fonts) w x h edge. Room never written to stays out of memory.
    std::unique_ptr<uint8_t[]> atlas;
    size_t atlasSize = 0, atlasUsed = 0;
    int channels = 1;
};

// The glyph slot of a character, rasterised on first use; null for control
// characters and once the table of extra characters is full.
Glyph* FindGlyph(Rendering& f, char32_t codepoint);
// Room for a w x h box in every channel at the atlas's end; false when
// the atlas is full.
bool PlaceGlyph(Rendering& f, int w, int h, uint32_t& offset);
// Copies a bitmap (rows of width bytes, pitch apart) into the glyph's box
// inside its pad and, for edged fonts, grows it by one pixel in every
// direction into the edge plane.
void StoreGlyphBitmap(Rendering& f, const uint8_t* rows, int width, int height, int pitch, const Glyph& g);
