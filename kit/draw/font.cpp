// Fonts with FreeType, their files found by face_lookup.h. A font's own face comes from a
// stand-in table (fontconfig alone answers "Meiryo UI" with a face that has
// no Japanese), and characters its face lacks come from fallback faces.
// Glyphs are rasterised once into an atlas per face, size and style: the
// printable ASCII and the game's own characters up front, any other
// character on first use into spare room. An atlas holds the coverage and,
// for FONT_EDGE, the coverage grown by one pixel for the black edge. Each
// glyph's box lies in one piece, a plane per channel row after row, so
// drawing a glyph reads a few neighbouring cache lines (one each, for the
// game's small text) that the prefetcher follows, not a line per row.
#include "kit/draw/font.h"

#include "kit/draw/bands.h"
#include "kit/draw/face_lookup.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H

#include <fcntl.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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
constexpr int kPad = 1;              // room for the edge around each glyph
constexpr int kSpareGlyphs = 128;    // atlas room for characters met later
constexpr int kExtraSlots = 256;     // table of non-ASCII glyphs (power of 2)
constexpr int kExtraLimit = kExtraSlots * 3 / 4;
constexpr int kMaxChain = 4;
constexpr char32_t kReplacement = U'?';

// Faces (open for the whole process) and the names they answer to.
struct FaceSlot {
    std::string path;
    int index;
    FT_Face face;
};
struct ResolvedName {
    std::string name;
    int face;  // -1: not found
};

// A font file mapped once, for every face drawn from it.
struct MappedFile {
    std::string path;
    const uint8_t* data;
    size_t size;
};

struct Library {
    FT_Library ft = nullptr;
    bool tried = false;
    std::vector<MappedFile> files;
    std::vector<FaceSlot> faces;
    std::vector<ResolvedName> names;
    int fallbacks[kMaxChain - 1];
    int fallbackCount = -1;  // -1: not looked up yet
};

Library& Lib() {
    static Library lib;
    return lib;
}

enum GlyphState : uint8_t { kUnloaded, kLoaded, kBlank, kFailed };

struct Glyph {
    uint32_t offset = 0;  // of the box's first plane in the atlas
    int16_t w = 0, h = 0;
    int16_t left = 0, top = 0;  // from the pen and the text's top to the box
    int32_t advance = 0;        // 26.6 pixels
    uint8_t state = kUnloaded;
    int8_t source = -1;         // index in the face chain
};

struct ExtraGlyph {
    char32_t codepoint = 0;
    Glyph glyph;
};

// One face at one size and style with its glyphs: fonts that differ only
// in ways that draw the same (the game's thickness 1, 3 and 5) share one.
struct Rendering {
    int size = kDefaultSize;
    bool bold = false;
    bool edge = false;

    int chain[kMaxChain];
    FT_Size sizes[kMaxChain];
    int chainCount = 0;
    FT_F26Dot6 em = 0;
    FT_Pos boldStrength = 0;
    int ascender = 0;

    Glyph ascii[128];
    ExtraGlyph extra[kExtraSlots];
    int extraCount = 0;

    // The glyphs' boxes one after another, each w x h coverage and then
    // (edged fonts) w x h edge. Room never written to stays out of memory.
    std::unique_ptr<uint8_t[]> atlas;
    size_t atlasSize = 0, atlasUsed = 0;
    int channels = 1;
};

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

// ---- faces ----

bool StartLibrary() {
    Library& lib = Lib();
    if (!lib.tried) {
        lib.tried = true;
        if (FT_Init_FreeType(&lib.ft) != 0) lib.ft = nullptr;
        if (!FaceLookupStart()) lib.ft = nullptr;
    }
    return lib.ft != nullptr;
}

// The file mapped read-only (shared by all its faces for the process), or
// null when it cannot be.
const MappedFile* MapFile(const char* path) {
    Library& lib = Lib();
    for (const MappedFile& f : lib.files)
        if (f.path == path) return &f;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    void* data = MAP_FAILED;
    if (fstat(fd, &st) == 0 && st.st_size > 0) data = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (data == MAP_FAILED) return nullptr;
    lib.files.push_back({path, static_cast<const uint8_t*>(data), size_t(st.st_size)});
    return &lib.files.back();
}

// Drops the font files' pages from this process's memory: the atlases
// hold what the frames draw, and a character met later reads its pages
// back from the file.
void ReleaseFilePages() {
    for (const MappedFile& f : Lib().files) madvise(const_cast<uint8_t*>(f.data), f.size, MADV_DONTNEED);
}

int OpenFace(const char* path, int index) {
    Library& lib = Lib();
    for (size_t i = 0; i < lib.faces.size(); ++i)
        if (lib.faces[i].path == path && lib.faces[i].index == index) return int(i);
    FT_Face face;
    const MappedFile* file = MapFile(path);
    const FT_Error error = file ? FT_New_Memory_Face(lib.ft, file->data, FT_Long(file->size), index, &face)
                                : FT_New_Face(lib.ft, path, index, &face);
    if (error != 0) return -1;
    if (!FT_IS_SCALABLE(face) || face->ascender - face->descender <= 0) {
        FT_Done_Face(face);
        return -1;
    }
    lib.faces.push_back({path, index, face});
    return int(lib.faces.size()) - 1;
}

int MatchFace(const char* pattern, bool exactFamily) {
    FaceFile file;
    return FindFaceFile(pattern, exactFamily, file) ? OpenFace(file.path.c_str(), file.index) : -1;
}

struct StandIn {
    const char* face;
    const char* candidates[3];
};

// Faces the game names, in order of preference after the face itself.
constexpr StandIn kStandIns[] = {
    {"Meiryo UI", {"IPAexGothic", "IPAGothic", "Noto Sans CJK JP"}},
    {"AR P丸ゴシック体M", {"MotoyaLMaru", "Motoya L Maruberi", "IPAexGothic"}},
    {"consolas", {"Inconsolata", "DejaVu Sans Mono", nullptr}},
    {"Impact", {"DejaVu Sans Condensed:bold", "Bebas Neue", "Nimbus Sans Narrow:bold"}},
    {"", {"IPAexGothic", "DejaVu Sans", nullptr}},
};
constexpr const char* kAnyFaceCandidates[] = {"IPAexGothic", "DejaVu Sans"};
// Where characters missing from a font's face are looked for.
constexpr const char* kFallbackFaces[] = {"IPAexGothic", "DejaVu Sans", "Droid Sans Fallback"};

}  // namespace

std::vector<std::pair<std::string, bool>> FacePatternsAsked() {
    std::vector<std::pair<std::string, bool>> asked;
    for (const StandIn& s : kStandIns) {
        if (*s.face) asked.push_back({s.face, true});
        for (const char* c : s.candidates)
            if (c) asked.push_back({c, true});
    }
    for (const char* c : kAnyFaceCandidates) asked.push_back({c, true});
    for (const char* c : kFallbackFaces) asked.push_back({c, true});
    asked.push_back({"sans-serif", false});
    return asked;
}

namespace {

int ResolveUncached(const char* name) {
    // fontconfig reads ':' and '-' in a name as syntax; such names are
    // nothing the game asks for, so they go straight to the stand-ins.
    if (*name && !std::strpbrk(name, ":-\\")) {
        const int face = MatchFace(name, true);
        if (face >= 0) return face;
    }
    for (const StandIn& s : kStandIns) {
        if (strcasecmp(s.face, name) != 0) continue;
        for (const char* c : s.candidates) {
            const int face = c ? MatchFace(c, true) : -1;
            if (face >= 0) return face;
        }
    }
    for (const char* c : kAnyFaceCandidates) {
        const int face = MatchFace(c, true);
        if (face >= 0) return face;
    }
    return MatchFace("sans-serif", false);
}

int ResolveFace(const std::string& name) {
    Library& lib = Lib();
    for (const ResolvedName& r : lib.names)
        if (r.name == name) return r.face;
    const int face = ResolveUncached(name.c_str());
    lib.names.push_back({name, face});
    return face;
}

void ResolveFallbacks() {
    Library& lib = Lib();
    if (lib.fallbackCount >= 0) return;
    lib.fallbackCount = 0;
    for (const char* name : kFallbackFaces) {
        const int face = MatchFace(name, true);
        if (face >= 0 && lib.fallbackCount < kMaxChain - 1) lib.fallbacks[lib.fallbackCount++] = face;
    }
}

// ---- glyphs ----

// The own face first, then the fallbacks it does not already hold.
void BuildChain(Rendering& f, int own) {
    Library& lib = Lib();
    f.chainCount = 0;
    f.chain[f.chainCount++] = own;
    ResolveFallbacks();
    for (int i = 0; i < lib.fallbackCount; ++i)
        if (lib.fallbacks[i] != own) f.chain[f.chainCount++] = lib.fallbacks[i];
}

// Every face of the chain at one em size, chosen so the own face's line
// (ascender to descender) is size pixels tall, as the classic kit sizes.
bool SizeChain(Rendering& f) {
    Library& lib = Lib();
    const FT_Face own = lib.faces[f.chain[0]].face;
    const long units = own->ascender - own->descender;
    f.em = FT_F26Dot6((int64_t(f.size) * 64 * own->units_per_EM + units / 2) / units);
    f.ascender = int((int64_t(own->ascender) * f.em / own->units_per_EM + 32) >> 6);
    f.boldStrength = f.bold ? f.em / 24 : 0;
    for (int i = 0; i < f.chainCount; ++i) {
        const FT_Face face = lib.faces[f.chain[i]].face;
        if (FT_New_Size(face, &f.sizes[i]) != 0) {
            f.chainCount = i;
            break;
        }
        FT_Activate_Size(f.sizes[i]);
        FT_Set_Char_Size(face, 0, f.em, 72, 72);
    }
    return f.chainCount > 0;
}

int GlyphSourceOf(const Rendering& f, char32_t codepoint, FT_UInt& index) {
    Library& lib = Lib();
    for (int i = 0; i < f.chainCount; ++i) {
        index = FT_Get_Char_Index(lib.faces[f.chain[i]].face, codepoint);
        if (index != 0) return i;
    }
    index = 0;
    return -1;
}

// Room for a w x h box in every channel at the atlas's end; false when
// the atlas is full.
bool Place(Rendering& f, int w, int h, uint32_t& offset) {
    const size_t bytes = size_t(w) * size_t(h) * size_t(f.channels);
    if (bytes > f.atlasSize - f.atlasUsed) return false;
    offset = uint32_t(f.atlasUsed);
    f.atlasUsed += bytes;
    return true;
}

// Copies the rendered bitmap into the glyph's box and, for edged fonts,
// grows it by one pixel in every direction into the edge plane.
void StoreBitmap(Rendering& f, const FT_Bitmap& bm, const Glyph& g) {
    const size_t plane = size_t(g.w) * size_t(g.h);
    uint8_t* box = f.atlas.get() + g.offset;
    std::memset(box, 0, plane * size_t(f.channels));
    for (unsigned row = 0; row < bm.rows; ++row)
        std::memcpy(box + (row + kPad) * size_t(g.w) + kPad, bm.buffer + int(row) * bm.pitch, bm.width);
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

void Rasterise(Rendering& f, char32_t codepoint, Glyph& g) {
    g.state = kFailed;
    FT_UInt index;
    g.source = int8_t(GlyphSourceOf(f, codepoint, index));
    const int slot = std::max<int>(g.source, 0);
    const FT_Face face = Lib().faces[f.chain[slot]].face;
    FT_Activate_Size(f.sizes[slot]);
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) return;
    FT_GlyphSlot gs = face->glyph;
    g.advance = int32_t(gs->advance.x);
    if (f.boldStrength > 0 && gs->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline_Embolden(&gs->outline, f.boldStrength);
        g.advance += int32_t(f.boldStrength);
    }
    if (FT_Render_Glyph(gs, FT_RENDER_MODE_NORMAL) != 0) return;
    const FT_Bitmap& bm = gs->bitmap;
    if (bm.width == 0 || bm.rows == 0) {
        g.state = kBlank;
        return;
    }
    g.w = int16_t(bm.width + 2 * kPad);
    g.h = int16_t(bm.rows + 2 * kPad);
    g.left = int16_t(gs->bitmap_left - kPad);
    g.top = int16_t(f.ascender - gs->bitmap_top - kPad);
    if (!Place(f, g.w, g.h, g.offset)) return;
    StoreBitmap(f, bm, g);
    g.state = kLoaded;
}

// The glyph slot of a character, rasterised on first use; null for control
// characters and once the table of extra characters is full.
Glyph* FindGlyph(Rendering& f, char32_t codepoint) {
    if (codepoint < 0x20 || codepoint == 0x7F) return nullptr;
    Glyph* g = nullptr;
    if (codepoint < 128) {
        g = &f.ascii[codepoint];
    } else {
        uint32_t i = (uint32_t(codepoint) * 2654435761u) & (kExtraSlots - 1);
        while (f.extra[i].codepoint != 0 && f.extra[i].codepoint != codepoint) i = (i + 1) & (kExtraSlots - 1);
        if (f.extra[i].codepoint == 0) {
            if (f.extraCount >= kExtraLimit) return nullptr;
            f.extra[i].codepoint = codepoint;
            ++f.extraCount;
        }
        g = &f.extra[i].glyph;
    }
    if (g->state == kUnloaded) Rasterise(f, codepoint, *g);
    return g;
}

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

void AllocateAtlas(Rendering& f) {
    const int boldPixels = int((f.boldStrength + 63) >> 6);
    const int emPixels = int((f.em + 63) >> 6);
    const int cellW = emPixels + boldPixels + 2 * kPad + 2;
    const int cellH = std::max(f.size, emPixels) + boldPixels + 2 * kPad + 4;
    const int glyphs = 95 + int(g_preloaded.size()) + kSpareGlyphs;
    f.channels = f.edge ? 2 : 1;
    // Left uninitialised: each box is cleared when its glyph is stored, so
    // the spare room takes no memory until a glyph lands in it.
    f.atlasSize = size_t(glyphs) * size_t(cellW) * size_t(cellH) * size_t(f.channels);
    f.atlas.reset(new uint8_t[f.atlasSize]);
    f.atlasUsed = 0;
}

Rendering* MakeRendering(int own, int size, bool bold, bool edge) {
    auto r = std::make_unique<Rendering>();
    r->size = size, r->bold = bold, r->edge = edge;
    BuildChain(*r, own);
    if (!SizeChain(*r)) return nullptr;
    AllocateAtlas(*r);
    for (char32_t c = 0x20; c < 0x7F; ++c) FindGlyph(*r, c);
    for (char32_t c : g_preloaded) FindGlyph(*r, c);
    g_renderings.push_back(std::move(r));
    return g_renderings.back().get();
}

void Warm(Font& f) {
    if (f.warmed) return;
    f.warmed = true;
    if (!StartLibrary()) return;
    const int own = ResolveFace(f.faceName);
    if (own < 0) return;
    for (auto& r : g_renderings) {
        if (r->chain[0] == own && r->size == f.size && r->bold == f.bold && r->edge == f.edge) {
            f.rendering = r.get();
            return;
        }
    }
    f.rendering = MakeRendering(own, f.size, f.bold, f.edge);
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
// An exit without KitEnd still joins it, before the fonts and the library
// it works on are gone (the library is made first, so it goes last).
struct Warmer {
    Warmer() { Lib(); }
    ~Warmer() {
        if (thread.joinable()) thread.join();
    }
    std::thread thread;
} g_warmer;

void FinishWarming() {
    if (g_warmer.thread.joinable()) g_warmer.thread.join();
}

// Font by font, dropping the file pages after each new atlas so they never
// pile up.
void WarmEvery() {
    for (auto& f : g_fonts) {
        if (f->warmed) continue;
        Warm(*f);
        ReleaseFilePages();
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

void FontWarmAllInBackground() {
    FinishWarming();
    if (!kHaveThreads) return WarmEvery();
    g_warmer.thread = std::thread(WarmEvery);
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
    for (auto& r : g_renderings)
        for (int i = 0; i < r->chainCount; ++i) FT_Done_Size(r->sizes[i]);
    g_renderings.clear();
    g_fonts.clear();
}

const char* FontFacePath(int font) {
    FinishWarming();
    Font* f = FontAt(font);
    if (!f) return "";
    Warm(*f);
    return f->rendering ? Lib().faces[f->rendering->chain[0]].path.c_str() : "";
}

int FontGlyphSource(int font, uint32_t codepoint) {
    FinishWarming();
    Font* f = FontAt(font);
    if (!f) return -1;
    Warm(*f);
    if (!f->rendering) return -1;
    FT_UInt index;
    return GlyphSourceOf(*f->rendering, codepoint, index);
}

const char* FontPreloadedCharacters() { return g_preloadedText.c_str(); }

int FontLineHeight(int font) {
    FinishWarming();
    Font* f = FontAt(font);
    return f ? f->size : 0;
}
