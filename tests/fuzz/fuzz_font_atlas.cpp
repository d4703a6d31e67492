// Fuzzes the baked glyph atlas's reader and the fonts drawn from what it
// takes. Each input is an atlas less its length field's value and its
// checksum, which are put right before reading, so the inputs explore the
// tables behind them rather than stop at the checksum.
#include <zlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kit/draw/baked_atlas.h"
#include "kit/draw/font.h"
#include "kit/kit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    if (bytes.size() >= 16) {
        const uint32_t length = uint32_t(bytes.size() + 4);
        for (int i = 0; i < 4; ++i) bytes[12 + size_t(i)] = uint8_t(length >> (8 * i));
    }
    const uint32_t crc = uint32_t(crc32(0, bytes.data(), uInt(bytes.size())));
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(crc >> (8 * i)));

    BakedAtlas atlas;
    std::string why;
    const bool read = ReadBakedAtlas(bytes, atlas, why);
    if (!read && why.empty()) __builtin_trap();  // a refusal always says why
    if (!read || !FontUseBakedAtlas(bytes, why)) return 0;
    // Every font it holds, drawn over the screen's edges with ASCII and
    // the characters it holds beyond.
    static auto picture = std::make_unique<Framebuffer>();
    std::string text = "Ag|%.2fm ";
    for (const BakedRendering& r : atlas.renderings)
        for (const BakedGlyph& g : r.glyphs)
            if (g.codepoint >= 0x80 && g.codepoint < 0x800 && text.size() < 64) {
                text += char(0xC0 | g.codepoint >> 6);
                text += char(0x80 | (g.codepoint & 0x3F));
            }
    for (const BakedFont& f : atlas.fonts) {
        const int font = FontCreate(f.face.c_str(), f.size, f.bold ? 10 : 1, f.edge ? FONT_EDGE : FONT_PLAIN);
        if (!FontFromBakedAtlas(font)) __builtin_trap();  // what it holds is drawn from it
        for (const int x : {-20, 300, Framebuffer::kWidth - 10})
            FontDrawText(*picture, {BLEND_ALPHA, 200}, font, x, Framebuffer::kHeight - 8, 0xFFFFFF, text.c_str());
        int top, bottom;
        FontPrepareText(font, text.c_str(), top, bottom);
    }
    FontShutdown();
    FontForgetBakedAtlas();
    return 0;
}
