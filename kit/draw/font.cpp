// Fonts drawn from glyph atlases, one per face, size and style. Where the
// baked atlas (baked_atlas.h, data/fonts.atlas) holds a font, its atlas
// is made from there, so every build draws the same coverage; otherwise,
// and for characters the baked atlas lacks, the run-time rasteriser
// (font_rasteriser.h) makes the glyphs: FreeType on the desktop, the baked
// missing-glyph box in builds without it. A run-time atlas holds the
// printable ASCII and the game's own characters up front, any other
// character on first use in spare room. An atlas holds the coverage and,
// for FONT_EDGE, the coverage grown by one pixel for the black edge. Each
// glyph's box lies in one piece, a plane per channel row after row, so
// drawing a glyph reads a few neighbouring cache lines (one each, for the
// game's small text) that the prefetcher follows, not a line per row.
#include "kit/draw/font.h"

#include "kit/draw/baked_atlas.h"
#include "kit/draw/bands.h"
#include "kit/draw/font_rasteriser.h"
#include "kit/draw/font_rendering.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kit/kit.h"

namespace {

constexpr int kDefaultSize = 16;
constexpr int kMaxSize = 128;  // bounds the atlas; the game's largest is 50
// Thickness from which glyphs are emboldened (the classic scale is 0-9
// with 6 the normal weight; the game asks for 1, 3, 5 and 10).
constexpr int kBoldThickness = 7;
constexpr int kSpareGlyphs = 128;  // atlas room for characters met later
constexpr char32_t kReplacement = U'?';

struct Font {
    std::string faceName;
    int size = kDefaultSize;
    bool bold = false;
    bool edge = false;
    bool warmed = false;
    Rendering* rendering = nullptr;  // null: no face to draw with
};

std::vector<std::unique_ptr<Font>> g_fonts;
std::vector<std::unique_ptr<Rendering>> g_renderings;

// The characters beyond ASCII of the game's texts, rasterised into every
// atlas up front; and the same as UTF-8. Handed over by the shell before
// the kit starts, so KitEnd keeps them (FontShutdown frees the fonts).
std::vector<char32_t> g_preloaded;
std::string g_preloadedText;

// The baked atlas, kept for the process like the files it stands for, and
// the renderings made from it in this kit session (plain and edged for
// each of its renderings).
BakedAtlas g_baked;
std::vector<Rendering*> g_bakedMade;
int g_notBaked = 0;  // characters fonts from the baked atlas met without it

// ---- glyphs ----

// The slot of a character in the table (made when insert), or null.
Glyph* GlyphSlot(Rendering& f, char32_t codepoint) {
    if (codepoint < 0x20 || codepoint == 0x7F) return nullptr;
    if (codepoint < 128) return &f.ascii[codepoint];
    const uint32_t mask = uint32_t(f.extra.size()) - 1;
    uint32_t i = (uint32_t(codepoint) * 2654435761u) & mask;
    while (f.extra[i].codepoint != 0 && f.extra[i].codepoint != codepoint) i = (i + 1) & mask;
    if (f.extra[i].codepoint == 0) {
        if (f.extraCount >= int(f.extra.size() * 3 / 4)) return nullptr;
        f.extra[i].codepoint = codepoint;
        ++f.extraCount;
    }
    return &f.extra[i].glyph;
}

// A table with room for count characters beyond ASCII and those met later.
void MakeTable(Rendering& f, size_t count) {
    size_t slots = 64;
    while (slots * 3 / 4 < count + kSpareGlyphs) slots *= 2;
    f.extra.assign(slots, ExtraGlyph{});
    f.extraCount = 0;
}

}  // namespace

// A baked glyph into the rendering's own atlas, on its first use.
void CopyBakedGlyph(Rendering& f, Glyph& g) {
    const size_t baked = g.offset;
    if (!PlaceGlyph(f, g.w, g.h, g.offset)) {
        g.state = kFailed;
        return;
    }
    g.state = kLoaded;
    const int w = g.w - 2 * kFontPad, h = g.h - 2 * kFontPad;
    StoreGlyphBitmap(f, g_baked.bytes.data() + baked, w, h, w, g);
}

// Before the baked atlas's bytes go, every glyph still waiting in them is
// copied into its rendering, which outlives them.
void CopyEveryBakedGlyph() {
    for (auto& r : g_renderings) {
        if (!r->fromBake) continue;
        for (Glyph& g : r->ascii)
            if (g.state == kInBakedAtlas) CopyBakedGlyph(*r, g);
        for (ExtraGlyph& e : r->extra)
            if (e.glyph.state == kInBakedAtlas) CopyBakedGlyph(*r, e.glyph);
    }
}

Glyph* FindGlyph(Rendering& f, char32_t codepoint) {
    Glyph* g = GlyphSlot(f, codepoint);
    if (g && g->state == kInBakedAtlas) CopyBakedGlyph(f, *g);
    if (g && g->state == kUnloaded) {
        g_notBaked += f.fromBake;
        RasteriseGlyph(f, codepoint, *g);
    }
    return g;
}

bool PlaceGlyph(Rendering& f, int w, int h, uint32_t& offset) {
    const size_t bytes = size_t(w) * size_t(h) * size_t(f.channels);
    if (bytes > f.atlasSize - f.atlasUsed) return false;
    offset = uint32_t(f.atlasUsed);
    f.atlasUsed += bytes;
    return true;
}

void StoreGlyphBitmap(Rendering& f, const uint8_t* rows, int width, int height, int pitch, const Glyph& g) {
    const size_t plane = size_t(g.w) * size_t(g.h);
    uint8_t* box = f.atlas.get() + g.offset;
    std::memset(box, 0, plane * size_t(f.channels));
    for (int row = 0; row < height; ++row)
        std::memcpy(box + (row + kFontPad) * size_t(g.w) + kFontPad, rows + ptrdiff_t(row) * pitch, size_t(width));
    if (!f.edge) return;
    // The 3 x 3 maximum, as a row pass into the edge plane and then a
    // column pass over it.
    uint8_t* edge = box + plane;
    for (int y = 0; y < g.h; ++y) {
        const uint8_t* line = box + y * g.w;
        uint8_t* out = edge + y * g.w;
        for (int x = 0; x < g.w; ++x) {
            uint8_t m = line[x];
            if (x > 0) m = std::max(m, line[x - 1]);
            if (x + 1 < g.w) m = std::max(m, line[x + 1]);
            out[x] = m;
        }
    }
    for (int x = 0; x < g.w; ++x) {
        uint8_t above = 0;
        for (int y = 0; y < g.h; ++y) {
            uint8_t* here = edge + y * g.w + x;
            const uint8_t own = *here;
            const uint8_t below = y + 1 < g.h ? here[g.w] : 0;
            *here = std::max({above, own, below});
            above = own;
        }
    }
}

namespace {

// One character from UTF-8; a malformed sequence gives kReplacement and
// consumes only its first byte, so the text's terminator is never passed.
char32_t NextCodepoint(const unsigned char*& p) {
    const unsigned c = *p++;
    if (c < 0x80) return c;
    int more;
    char32_t cp, least;
    if ((c & 0xE0) == 0xC0) more = 1, cp = c & 0x1F, least = 0x80;
    else if ((c & 0xF0) == 0xE0) more = 2, cp = c & 0x0F, least = 0x800;
    else if ((c & 0xF8) == 0xF0) more = 3, cp = c & 0x07, least = 0x10000;
    else return kReplacement;
    const unsigned char* q = p;
    for (int i = 0; i < more; ++i, ++q) {
        if ((*q & 0xC0) != 0x80) return kReplacement;
        cp = cp << 6 | (*q & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
    p = q;
    return cp;
}

// One character beyond ASCII as UTF-8.
void AppendUtf8(std::string& out, char32_t c) {
    const int more = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
    out += char((0xFF << (7 - more) & 0xFF) | c >> 6 * more);
    for (int shift = 6 * (more - 1); shift >= 0; shift -= 6) out += char(0x80 | (c >> shift & 0x3F));
}

// Room for glyphs boxes of the rendering's largest cell, besides bytes.
void AllocateAtlas(Rendering& f, int glyphs, size_t bytes) {
    const int boldPixels = int((f.boldStrength + 63) >> 6);
    const int emPixels = int((f.em + 63) >> 6);
    const int cellW = emPixels + boldPixels + 2 * kFontPad + 2;
    const int cellH = std::max(f.size, emPixels) + boldPixels + 2 * kFontPad + 4;
    f.channels = f.edge ? 2 : 1;
    // Left uninitialised: each box is cleared when its glyph is stored, so
    // the spare room takes no memory until a glyph lands in it.
    f.atlasSize = bytes + size_t(glyphs) * size_t(cellW) * size_t(cellH) * size_t(f.channels);
    f.atlas.reset(new uint8_t[f.atlasSize]);
    f.atlasUsed = 0;
}

Rendering* MakeRendering(const std::string& name, int own, int size, bool bold, bool edge) {
    auto r = std::make_unique<Rendering>();
    r->faceName = name, r->size = size, r->bold = bold, r->edge = edge;
    if (!RasteriserAttach(*r, own)) return nullptr;
    AllocateAtlas(*r, 95 + int(g_preloaded.size()) + kSpareGlyphs, 0);
    MakeTable(*r, g_preloaded.size());
    for (char32_t c = 0x20; c < 0x7F; ++c) FindGlyph(*r, c);
    for (char32_t c : g_preloaded) FindGlyph(*r, c);
    g_renderings.push_back(std::move(r));
    return g_renderings.back().get();
}

// A rendering made from the baked atlas's: room in an atlas of its own for
// its glyphs, each copied there when first drawn, and for characters met
// later.
Rendering* MakeBakedRendering(const std::string& name, int index, bool edge) {
    const BakedRendering& b = g_baked.renderings[size_t(index)];
    auto r = std::make_unique<Rendering>();
    r->faceName = name, r->size = b.size, r->bold = b.bold, r->edge = edge;
    r->em = b.em, r->boldStrength = b.boldStrength, r->ascender = b.ascender;
    r->fromBake = true;
    size_t bytes = 0;
    for (const BakedGlyph& g : b.glyphs)
        if (g.glyph.state == kLoaded) bytes += size_t(g.glyph.w) * size_t(g.glyph.h) * (edge ? 2 : 1);
    AllocateAtlas(*r, kSpareGlyphs, bytes);
    MakeTable(*r, b.glyphs.size());
    for (const BakedGlyph& g : b.glyphs) {
        Glyph* slot = GlyphSlot(*r, g.codepoint);
        if (!slot) continue;
        *slot = g.glyph;
        if (g.glyph.state != kLoaded) continue;
        slot->state = kInBakedAtlas;
        slot->offset = uint32_t(g.bitmap);
    }
    g_renderings.push_back(std::move(r));
    g_bakedMade[size_t(2 * index + edge)] = g_renderings.back().get();
    return g_renderings.back().get();
}

int BakedRenderingOf(const Font& f) {
    for (const BakedFont& b : g_baked.fonts)
        if (b.face == f.faceName && b.size == f.size && b.bold == f.bold && b.edge == f.edge) return b.rendering;
    return -1;
}

void Warm(Font& f) {
    if (f.warmed) return;
    f.warmed = true;
    const int baked = BakedRenderingOf(f);
    if (baked >= 0) {
        if (g_bakedMade.size() != 2 * g_baked.renderings.size())
            g_bakedMade.assign(2 * g_baked.renderings.size(), nullptr);
        Rendering* made = g_bakedMade[size_t(2 * baked + f.edge)];
        f.rendering = made ? made : MakeBakedRendering(f.faceName, baked, f.edge);
        return;
    }
    const int own = RasteriserFaceOf(f.faceName);
    if (own < 0) return;
    for (auto& r : g_renderings) {
        if (!r->fromBake && r->ownFace == own && r->size == f.size && r->bold == f.bold && r->edge == f.edge) {
            f.rendering = r.get();
            return;
        }
    }
    f.rendering = MakeRendering(f.faceName, own, f.size, f.bold, f.edge);
}

Font* FontAt(int font) {
    return font >= 0 && font < int(g_fonts.size()) ? g_fonts[size_t(font)].get() : nullptr;
}

void DrawGlyph(Framebuffer& fb, const Rendering& f, const Glyph& g, int64_t x, int64_t y, int channel, uint32_t colour,
               BlendState blend) {
    const int64_t left = x + g.left, top = y + g.top;
    const int64_t x0 = std::max<int64_t>(left, 0), x1 = std::min<int64_t>(left + g.w, Framebuffer::kWidth);
    int rowLo = 0, rowHi = Framebuffer::kHeight;
    BandClipRows(rowLo, rowHi);
    const int64_t y0 = std::max<int64_t>(top, rowLo), y1 = std::min<int64_t>(top + g.h, rowHi);
    if (x0 >= x1 || y0 >= y1) return;
    const uint8_t* src = f.atlas.get() + g.offset + size_t(channel) * size_t(g.w) * size_t(g.h) +
                         size_t(y0 - top) * size_t(g.w) + size_t(x0 - left);
    for (int64_t row = y0; row < y1; ++row, src += g.w)
        RasterCoverageRow(fb.pixels + row * Framebuffer::kWidth + x0, src, 1, int(x1 - x0), colour, blend);
}

// One pass over the text: the edges (channel 1) or the glyphs (channel 0).
void DrawPass(Framebuffer& fb, Rendering& f, BlendState blend, int x, int y, uint32_t colour, const char* utf8,
              int channel) {
    int64_t pen = 0;  // 26.6
    const int64_t stopAt = int64_t(Framebuffer::kWidth) + 2 * f.size - x;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
        const Glyph* g = FindGlyph(f, NextCodepoint(p));
        if (!g) continue;
        if (g->state == kLoaded) DrawGlyph(fb, f, *g, int64_t(x) + ((pen + 32) >> 6), y, channel, colour, blend);
        pen += g->advance;
        if ((pen >> 6) > stopAt) break;  // the rest lies right of the screen
    }
}

// Atlases can be built on a helper thread after the first frame is shown,
// so start-up does not wait for them. While it runs it alone touches the
// fonts; every operation below waits for it first (at once when it is done).
// An exit without KitEnd still joins it, before the fonts and the
// rasteriser it works on are gone (the rasteriser is made first, so it
// goes last).
struct Warmer {
    Warmer() { RasteriserStart(); }
    ~Warmer() {
        if (thread.joinable()) thread.join();
    }
    std::thread thread;
} g_warmer;

// The helper itself (reading the baked atlas first) goes straight on.
void FinishWarming() {
    if (g_warmer.thread.joinable() && g_warmer.thread.get_id() != std::this_thread::get_id()) g_warmer.thread.join();
}

// Font by font, dropping the font files' pages after each new atlas so
// they never pile up.
void WarmEvery() {
    for (auto& f : g_fonts) {
        if (f->warmed) continue;
        Warm(*f);
        RasteriserReleasePages();
    }
}

}  // namespace

int FontCreate(const char* face, int size, int thickness, int type) {
    FinishWarming();
    auto f = std::make_unique<Font>();
    f->faceName = face ? face : "";
    f->size = size > 0 ? std::min(size, kMaxSize) : kDefaultSize;
    f->bold = thickness >= kBoldThickness;
    f->edge = type == FONT_EDGE;
    g_fonts.push_back(std::move(f));
    return int(g_fonts.size()) - 1;
}

void FontDrawText(Framebuffer& fb, BlendState blend, int font, int x, int y, uint32_t colour, const char* utf8) {
    FinishWarming();
    Font* f = FontAt(font);
    if (!f || !utf8) return;
    if ((blend.mode == BLEND_ALPHA || blend.mode == BLEND_ADD) && blend.param <= 0) return;
    Warm(*f);
    Rendering* r = f->rendering;
    if (!r) return;
    if (int64_t(y) + 2 * r->size < 0 || y >= Framebuffer::kHeight) return;
    // Edges first for the whole text, so no edge covers a neighbour's glyph;
    // black adds nothing, so the additive blend skips them.
    if (r->edge && blend.mode != BLEND_ADD) DrawPass(fb, *r, blend, x, y, 0, utf8, 1);
    DrawPass(fb, *r, blend, x, y, colour, utf8, 0);
}

void FontPrepareText(int font, const char* utf8, int& top, int& bottom) {
    FinishWarming();
    top = bottom = 0;
    Font* f = FontAt(font);
    if (!f || !utf8) return;
    Warm(*f);
    Rendering* r = f->rendering;
    if (!r) return;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
        const Glyph* g = FindGlyph(*r, NextCodepoint(p));
        if (!g || g->state != kLoaded) continue;
        if (top == bottom) top = g->top, bottom = g->top + g->h;
        top = std::min<int>(top, g->top), bottom = std::max<int>(bottom, g->top + g->h);
    }
}

void FontReadyForThreads() { FinishWarming(); }

void FontWarmAll() {
    FinishWarming();
    WarmEvery();
}

void FontWarmAllInBackground(void (*first)()) {
    FinishWarming();
    auto work = [first] {
        if (first) first();
        WarmEvery();
    };
    if (!kHaveThreads) return work();
    g_warmer.thread = std::thread(work);
}

void FontPreloadCharacters(const char* utf8) {
    FinishWarming();
    std::vector<char32_t> chars;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8 ? utf8 : ""); *p;) {
        const char32_t c = NextCodepoint(p);
        if (c >= 0x80) chars.push_back(c);
    }
    std::sort(chars.begin(), chars.end());
    chars.erase(std::unique(chars.begin(), chars.end()), chars.end());
    g_preloaded = std::move(chars);
    g_preloadedText.clear();
    for (char32_t c : g_preloaded) AppendUtf8(g_preloadedText, c);
}

void FontShutdown() {
    FinishWarming();
    for (auto& r : g_renderings) RasteriserDetach(*r);
    g_renderings.clear();
    g_bakedMade.clear();
    g_fonts.clear();
}

bool FontUseBakedAtlas(std::vector<uint8_t> bytes, std::string& why) {
    FinishWarming();
    CopyEveryBakedGlyph();
    const bool read = ReadBakedAtlas(std::move(bytes), g_baked, why);
    g_bakedMade.clear();
    return read;
}

void FontForgetBakedAtlas() {
    FinishWarming();
    CopyEveryBakedGlyph();
    g_baked = BakedAtlas{};
    g_bakedMade.clear();
}

bool FontHasBakedAtlas() {
    FinishWarming();
    return !g_baked.renderings.empty();
}

bool FontFromBakedAtlas(int font) {
    FinishWarming();
    Font* f = FontAt(font);
    if (!f) return false;
    Warm(*f);
    return f->rendering && f->rendering->fromBake;
}

std::vector<uint8_t> FontBakeAtlas() {
    FinishWarming();
    WarmEvery();
    CopyEveryBakedGlyph();  // a file holds only whole glyphs
    std::vector<BakedFont> fonts;
    std::vector<const Rendering*> renderings;
    for (const auto& f : g_fonts) {
        if (!f->rendering) continue;
        auto at = std::find(renderings.begin(), renderings.end(), f->rendering);
        if (at == renderings.end()) {
            FindGlyph(*f->rendering, kMissingGlyphKey);
            at = renderings.insert(renderings.end(), f->rendering);
        }
        const BakedFont b{f->faceName, f->size, f->bold, f->edge, int(at - renderings.begin())};
        const bool known = std::any_of(fonts.begin(), fonts.end(), [&](const BakedFont& o) {
            return o.face == b.face && o.size == b.size && o.bold == b.bold && o.edge == b.edge;
        });
        if (!known) fonts.push_back(b);
    }
    return WriteBakedAtlas(fonts, renderings);
}

int FontCharactersNotBaked() { return g_notBaked; }

const char* FontFacePath(int font) {
    FinishWarming();
    Font* f = FontAt(font);
    if (!f) return "";
    Warm(*f);
    return f->rendering ? RasteriserFacePath(*f->rendering) : "";
}

int FontGlyphSource(int font, uint32_t codepoint) {
    FinishWarming();
    Font* f = FontAt(font);
    if (!f) return -1;
    Warm(*f);
    return f->rendering ? RasteriserGlyphSource(*f->rendering, codepoint) : -1;
}

const char* FontPreloadedCharacters() { return g_preloadedText.c_str(); }

int FontLineHeight(int font) {
    FinishWarming();
    Font* f = FontAt(font);
    return f ? f->size : 0;
}
