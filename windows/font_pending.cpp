// Development stand-in for the fonts until the baked glyph atlases land:
// fonts are made and measured, their texts are not drawn.
#include "kit/draw/font.h"

#include <vector>

namespace {
std::vector<int> g_sizes;
}

int FontCreate(const char*, int size, int, int) {
    g_sizes.push_back(size);
    return int(g_sizes.size()) - 1;
}
void FontDrawText(Framebuffer&, BlendState, int, int, int, uint32_t, const char*) {}
void FontPrepareText(int font, const char*, int& top, int& bottom) {
    top = 0;
    bottom = font >= 0 && font < int(g_sizes.size()) ? g_sizes[size_t(font)] : 0;
}
void FontReadyForThreads() {}
void FontWarmAll() {}
void FontWarmAllInBackground() {}
void FontPreloadCharacters(const char*) {}
void FontShutdown() { g_sizes.clear(); }
const char* FontFacePath(int) { return ""; }
int FontGlyphSource(int, uint32_t) { return -1; }
const char* FontPreloadedCharacters() { return ""; }
int FontLineHeight(int font) { return font >= 0 && font < int(g_sizes.size()) ? g_sizes[size_t(font)] : 0; }
