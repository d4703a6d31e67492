// The baked glyph atlas's file, data/fonts.atlas (kit/draw/baked_atlas.h),
// read at the kit's start for the fonts.
#pragma once

#include <string>

constexpr const char* kFontAtlasPath = "data/fonts.atlas";

// Reads the atlas (through the data folder) and hands it to the fonts; a
// file already in use is not read again. False, with why (the full path
// and the reason, one line), when it is missing, not a regular file, too
// large, cut short or damaged: the fonts then rasterise at run time where
// the build can, and draw nothing where it cannot.
bool LoadFontAtlas(std::string& why);
// The cheap half of it, for a start that reads the atlas later: whether the
// file is there, a regular file, an atlas of this version and as long as it
// says (its checksum is checked when it is read).
bool CheckFontAtlas(std::string& why);
