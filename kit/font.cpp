// Not built yet: fonts exist but draw nothing.
#include "kit/font.h"

namespace {
int g_fonts = 0;
}

int FontCreate(const char*, int, int, int) { return g_fonts++; }
void FontDrawText(Framebuffer&, BlendState, int, int, int, uint32_t, const char*) {}
void FontShutdown() { g_fonts = 0; }
