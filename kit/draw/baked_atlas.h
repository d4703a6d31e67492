// The baked glyph atlas (data/fonts.atlas): every glyph of every font the
// game and its window layers make, rasterised at build time by
// tools/bake_fonts.cpp with the desktop's FreeType, so that every build
// draws text from the same coverage with the same code, and builds
// without FreeType draw text at all. Reading and writing only, in memory;
// kit/files/font_atlas_file.cpp reads the file.
//
// The file, all numbers little-endian:
//   8     "TVFONTS1"
//   4     format version, 1
//   4     length of the whole file
//   4, 4  count of fonts, count of renderings
//   fonts, each: 1 + n name as the game asks for it (UTF-8), 2 size (line
//         height in pixels), 1 bold, 1 edged, 2 its rendering
//   renderings (one for the edged and the plain font of a face, size and
//         weight: the edge is grown from the coverage when it is read),
//         each: 2 size, 1 bold, 1 zero, 4 em and 4 bold strength
//         (26.6 pixels), 2 ascender, 4 count of glyphs, then each glyph
//         (in rising code point order, U+10FFFF standing for the face's
//         missing-glyph box): 4 code point, 2 width, 2 height, 2 left,
//         2 top (its box with a pixel of room around the bitmap), 4
//         advance (26.6), 1 state (1 drawn, 2 blank, 3 failed), 1 face
//         of the chain (-1 none)
//   4     count of coverage bytes, then each drawn glyph's bitmap (the box
//         less its room, row after row), rendering after rendering
//   4     CRC-32 of every byte before it
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/draw/font_rendering.h"

struct BakedGlyph {
    char32_t codepoint = 0;
    Glyph glyph;
    size_t bitmap = 0;  // of its coverage in the file's bytes
};

struct BakedRendering {
    int size = 0;
    bool bold = false;
    int32_t em = 0, boldStrength = 0;
    int ascender = 0;
    std::vector<BakedGlyph> glyphs;
};

struct BakedFont {
    std::string face;
    int size = 0;
    bool bold = false, edge = false;
    int rendering = 0;
};

struct BakedAtlas {
    std::vector<uint8_t> bytes;
    std::vector<BakedFont> fonts;
    std::vector<BakedRendering> renderings;
};

constexpr uint32_t kBakedAtlasVersion = 1;
// Far beyond the game's own (a few dozen fonts, a few hundred characters,
// a few megabytes): what a file may claim before it is read any further.
constexpr uint32_t kBakedAtlasMaxFonts = 1024;
constexpr uint32_t kBakedAtlasMaxGlyphs = 1u << 16;
constexpr size_t kBakedAtlasMaxBytes = size_t(64) << 20;

// Whether the file's first 16 bytes (or fewer) begin an atlas of this
// version as long as the file; false with why.
bool BakedAtlasHeadFits(const std::vector<uint8_t>& head, size_t fileSize, std::string& why);
// Takes the file's bytes; false with why (one line) for anything but a
// whole atlas of this version.
bool ReadBakedAtlas(std::vector<uint8_t> bytes, BakedAtlas& out, std::string& why);
// The file of the fonts (face, size and style) made with the renderings
// (their glyphs in rising code point order, their boxes in their
// atlases); renderings that hold the same glyphs are written once.
std::vector<uint8_t> WriteBakedAtlas(const std::vector<BakedFont>& fonts,
                                     const std::vector<const Rendering*>& renderings);
