// The run-time rasteriser: FreeType, with font files found by
// face_lookup.h. A font's own face comes from a stand-in table (fontconfig
// alone answers "Meiryo UI" with a face that has no Japanese), and
// characters its face lacks come from fallback faces. The baked atlas
// (font_bake.cpp) is made with this code, and the desktop game still uses
// it for fonts or characters the baked atlas does not hold.
#include "kit/draw/font_rasteriser.h"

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
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kMaxChain = 4;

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

}  // namespace

// One rendering's faces: its own first, then the fallbacks, each at the
// rendering's em size.
struct RasteriserFace {
    int chain[kMaxChain];
    FT_Size sizes[kMaxChain];
    int chainCount = 0;
};

namespace {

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
void BuildChain(RasteriserFace& f, int own) {
    Library& lib = Lib();
    f.chainCount = 0;
    f.chain[f.chainCount++] = own;
    ResolveFallbacks();
    for (int i = 0; i < lib.fallbackCount; ++i)
        if (lib.fallbacks[i] != own) f.chain[f.chainCount++] = lib.fallbacks[i];
}

// Every face of the chain at one em size, chosen so the own face's line
// (ascender to descender) is size pixels tall, as the classic kit sizes.
bool SizeChain(Rendering& r, RasteriserFace& f) {
    Library& lib = Lib();
    const FT_Face own = lib.faces[f.chain[0]].face;
    const long units = own->ascender - own->descender;
    r.em = int32_t((int64_t(r.size) * 64 * own->units_per_EM + units / 2) / units);
    r.ascender = int((int64_t(own->ascender) * r.em / own->units_per_EM + 32) >> 6);
    r.boldStrength = r.bold ? r.em / 24 : 0;
    for (int i = 0; i < f.chainCount; ++i) {
        const FT_Face face = lib.faces[f.chain[i]].face;
        if (FT_New_Size(face, &f.sizes[i]) != 0) {
            f.chainCount = i;
            break;
        }
        FT_Activate_Size(f.sizes[i]);
        FT_Set_Char_Size(face, 0, r.em, 72, 72);
    }
    return f.chainCount > 0;
}

int GlyphSourceOf(const RasteriserFace& f, char32_t codepoint, FT_UInt& index) {
    Library& lib = Lib();
    for (int i = 0; i < f.chainCount; ++i) {
        index = FT_Get_Char_Index(lib.faces[f.chain[i]].face, codepoint);
        if (index != 0) return i;
    }
    index = 0;
    return -1;
}

// A rendering read from the baked atlas opens its faces on its first
// character the atlas lacks.
bool Attached(Rendering& r) {
    if (r.face) return true;
    if (r.ownFace < 0) r.ownFace = RasteriserFaceOf(r.faceName);
    if (r.ownFace < 0) return false;
    // A baked rendering keeps its metrics, so a character drawn now sits on
    // the same line as the baked ones even where this machine's face is
    // another than the one that baked them.
    const int32_t em = r.em, strength = r.boldStrength, ascender = r.ascender;
    const bool ok = RasteriserAttach(r, r.ownFace);
    if (ok && r.fromBake) r.em = em, r.boldStrength = strength, r.ascender = ascender;
    return ok;
}

}  // namespace

void RasteriserStart() { Lib(); }

int RasteriserFaceOf(const std::string& name) {
    if (!StartLibrary()) return -1;
    Library& lib = Lib();
    for (const ResolvedName& r : lib.names)
        if (r.name == name) return r.face;
    const int face = ResolveUncached(name.c_str());
    lib.names.push_back({name, face});
    return face;
}

bool RasteriserAttach(Rendering& r, int face) {
    if (face < 0 || !StartLibrary()) return false;
    auto* f = new RasteriserFace;
    BuildChain(*f, face);
    if (!SizeChain(r, *f)) {
        delete f;
        return false;
    }
    r.ownFace = face;
    r.face = f;
    return true;
}

void RasteriseGlyph(Rendering& r, char32_t codepoint, Glyph& g) {
    g.state = kFailed;
    if (!Attached(r)) return;
    RasteriserFace& f = *r.face;
    FT_UInt index;
    g.source = int8_t(GlyphSourceOf(f, codepoint, index));
    const int slot = std::max<int>(g.source, 0);
    const FT_Face face = Lib().faces[f.chain[slot]].face;
    FT_Activate_Size(f.sizes[slot]);
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) return;
    FT_GlyphSlot gs = face->glyph;
    g.advance = int32_t(gs->advance.x);
    if (r.boldStrength > 0 && gs->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline_Embolden(&gs->outline, r.boldStrength);
        g.advance += int32_t(r.boldStrength);
    }
    if (FT_Render_Glyph(gs, FT_RENDER_MODE_NORMAL) != 0) return;
    const FT_Bitmap& bm = gs->bitmap;
    if (bm.width == 0 || bm.rows == 0) {
        g.state = kBlank;
        return;
    }
    g.w = int16_t(bm.width + 2 * kFontPad);
    g.h = int16_t(bm.rows + 2 * kFontPad);
    g.left = int16_t(gs->bitmap_left - kFontPad);
    g.top = int16_t(r.ascender - gs->bitmap_top - kFontPad);
    if (!PlaceGlyph(r, g.w, g.h, g.offset)) return;
    StoreGlyphBitmap(r, bm.buffer, int(bm.width), int(bm.rows), bm.pitch, g);
    g.state = kLoaded;
}

void RasteriserDetach(Rendering& r) {
    if (!r.face) return;
    for (int i = 0; i < r.face->chainCount; ++i) FT_Done_Size(r.face->sizes[i]);
    delete r.face;
    r.face = nullptr;
}

// The atlases hold what the frames draw, and a character met later reads
// its pages back from the file.
void RasteriserReleasePages() {
    for (const MappedFile& f : Lib().files) madvise(const_cast<uint8_t*>(f.data), f.size, MADV_DONTNEED);
}

const char* RasteriserFacePath(Rendering& r) { return Attached(r) ? Lib().faces[r.ownFace].path.c_str() : ""; }

int RasteriserGlyphSource(Rendering& r, uint32_t codepoint) {
    if (!Attached(r)) return -1;
    FT_UInt index;
    return GlyphSourceOf(*r.face, codepoint, index);
}
