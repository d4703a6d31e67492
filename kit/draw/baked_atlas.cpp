// Reads and writes the baked glyph atlas; the format is in the header. A
// format of our own: the atlas is the font code's own tables, and no
// packaged format holds coverage boxes with FreeType's metrics as the
// rasteriser keeps them. The CRC-32 is zlib's.
#include "kit/draw/baked_atlas.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr char kMagic[8] = {'T', 'V', 'F', 'O', 'N', 'T', 'S', '1'};
constexpr int kMaxSize = 128;  // the font code's largest line height
constexpr int kMaxBox = 8 * kMaxSize;
// 4 for the code point, 2 for each of four box fields, 4 for the advance, 1 for the state, 1 for
// the source. It must change together with the glyph fields read and written below, as the count
// check divides by it.
constexpr size_t kGlyphRecordBytes = 18;

// Reads numbers from the front of the file, each checked against its end.
struct Reader {
    const uint8_t* p;
    const uint8_t* end;
    bool ok = true;
    uint64_t Take(int n) {
        // The room left is compared rather than p + n, which could point past the end. A failed
        // read gives 0, leaves p in place and clears ok for good, so a caller may read several
        // fields and test once.
        if (end - p < n) {
            ok = false;
            return 0;
        }
        uint64_t v = 0;
        // Low byte first: 34 12 gives 0x1234 whatever the machine's own byte order. The widening
        // comes before the shift, since a byte shifted by 24 as an int could reach its sign bit.
        for (int i = 0; i < n; ++i) v |= uint64_t(p[i]) << (8 * i);
        p += n;
        return v;
    }
    uint32_t U32() { return uint32_t(Take(4)); }
    uint16_t U16() { return uint16_t(Take(2)); }
    uint8_t U8() { return uint8_t(Take(1)); }
    int16_t I16() { return int16_t(U16()); }
    int32_t I32() { return int32_t(U32()); }
};

struct Writer {
    std::vector<uint8_t> out;
    void Put(uint64_t v, int n) {
        for (int i = 0; i < n; ++i) out.push_back(uint8_t(v >> (8 * i)));
    }
};

bool Fail(std::string& why, const std::string& what) {
    why = what;
    return false;
}

size_t BitmapBytes(const Glyph& g) {
    // Only a drawn glyph has coverage, and its padding is not stored: with a pad of 1, a 10 x 12
    // box counts 8 x 10 = 80 bytes. This must match what the writer copies.
    return g.state == kLoaded ? size_t(g.w - 2 * kFontPad) * size_t(g.h - 2 * kFontPad) : 0;
}

// Every glyph of the rendering that was looked at, in code point order.
std::vector<std::pair<char32_t, const Glyph*>> GlyphsOf(const Rendering& r) {
    std::vector<std::pair<char32_t, const Glyph*>> glyphs;
    for (char32_t c = 0; c < 128; ++c)
        if (r.ascii[c].state != kUnloaded) glyphs.push_back({c, &r.ascii[c]});
    for (const ExtraGlyph& e : r.extra)
        if (e.codepoint != 0 && e.glyph.state != kUnloaded) glyphs.push_back({e.codepoint, &e.glyph});
    // ReadBakedAtlas refuses code points that do not rise, so the ASCII table and the extra glyphs
    // are sorted together here.
    std::sort(glyphs.begin(), glyphs.end());
    return glyphs;
}

}  // namespace

bool BakedAtlasHeadFits(const std::vector<uint8_t>& head, size_t fileSize, std::string& why) {
    if (fileSize > kBakedAtlasMaxBytes) return Fail(why, "larger than any atlas");
    // 12 bytes reach to the end of the version, so another version is reported as such even when
    // the length field is cut off; that case is caught by r.ok below.
    if (head.size() < sizeof kMagic + 4 || std::memcmp(head.data(), kMagic, sizeof kMagic) != 0)
        return Fail(why, "not a glyph atlas");
    Reader r{head.data() + sizeof kMagic, head.data() + head.size()};
    const uint32_t version = r.U32();
    if (version != kBakedAtlasVersion)
        return Fail(why, "atlas format version " + std::to_string(version) + ", this game reads version " +
                             std::to_string(kBakedAtlasVersion));
    const uint32_t length = r.U32();
    if (!r.ok) return Fail(why, "cut short");
    if (fileSize < length)
        return Fail(why, "cut short (" + std::to_string(fileSize) + " of " + std::to_string(length) + " bytes)");
    if (fileSize > length) return Fail(why, "longer than it says");
    return true;
}

bool ReadBakedAtlas(std::vector<uint8_t> bytes, BakedAtlas& atlas, std::string& why) {
    // Cleared first, so a failed read leaves an empty atlas rather than the former one.
    atlas = BakedAtlas{};
    BakedAtlas out;  // given only whole
    const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + ptrdiff_t(std::min<size_t>(bytes.size(), 16)));
    if (!BakedAtlasHeadFits(head, bytes.size(), why)) return false;
    Reader r{bytes.data() + 16, bytes.data() + bytes.size()};
    const size_t body = bytes.size() - 4;
    Reader tail{bytes.data() + body, bytes.data() + bytes.size()};
    // Checked before any table is parsed. The sum leaves out the last 4 bytes, which hold it, and
    // r.end is then drawn back so that no table can run into them.
    if (uint32_t(crc32(0, bytes.data(), uInt(body))) != tail.U32()) return Fail(why, "damaged (its checksum differs)");
    r.end = bytes.data() + body;

    const uint32_t fontCount = r.U32(), renderingCount = r.U32();
    if (!r.ok || fontCount > kBakedAtlasMaxFonts || renderingCount > kBakedAtlasMaxFonts)
        return Fail(why, "more fonts than any atlas holds");
    for (uint32_t i = 0; i < fontCount && r.ok; ++i) {
        BakedFont f;
        const uint8_t length = r.U8();
        // The name is copied straight from r.p and not through Take, so its length is checked here
        // by hand.
        if (r.end - r.p < length) return Fail(why, "cut short in its fonts");
        f.face.assign(reinterpret_cast<const char*>(r.p), length);
        r.p += length;
        if (f.face.find('\0') != std::string::npos) return Fail(why, "a font name with a zero byte");
        f.size = r.U16();
        f.bold = r.U8() != 0;
        f.edge = r.U8() != 0;
        f.rendering = r.U16();
        if (f.rendering >= int(renderingCount) || f.size < 1 || f.size > kMaxSize)
            return Fail(why, "a font of a size or rendering out of range");
        out.fonts.push_back(std::move(f));
    }
    size_t coverage = 0;
    for (uint32_t i = 0; i < renderingCount && r.ok; ++i) {
        BakedRendering b;
        b.size = r.U16();
        b.bold = r.U8() != 0;
        r.U8();
        b.em = r.I32();
        b.boldStrength = r.I32();
        b.ascender = r.I16();
        const uint32_t glyphs = r.U32();
        if (!r.ok) break;
        if (b.size < 1 || b.size > kMaxSize || b.em <= 0 || b.em > 64 * kMaxBox || b.boldStrength < 0 ||
            b.boldStrength > b.em)
            return Fail(why, "a rendering with metrics out of range");
        // Tested before the resize, so that a false count cannot ask for a huge table; dividing
        // avoids a product that might overflow. With 180 bytes left, 10 glyphs pass and 11 fail.
        // The loop can then read its records without testing ok.
        if (glyphs > kBakedAtlasMaxGlyphs || size_t(r.end - r.p) / kGlyphRecordBytes < glyphs)
            return Fail(why, "cut short in its glyphs");
        b.glyphs.resize(glyphs);
        for (uint32_t k = 0; k < glyphs; ++k) {
            BakedGlyph& g = b.glyphs[k];
            g.codepoint = r.U32();
            g.glyph.w = r.I16(), g.glyph.h = r.I16();
            g.glyph.left = r.I16(), g.glyph.top = r.I16();
            g.glyph.advance = r.I32();
            g.glyph.state = r.U8();
            g.glyph.source = int8_t(r.U8());
            const bool drawn = g.glyph.state == kLoaded;
            // Code points must strictly rise, which also rules out duplicates. Box sides are
            // tested for drawn glyphs alone: they must exceed the padding, or BitmapBytes would
            // multiply zero or negative sides.
            if ((k > 0 && g.codepoint <= b.glyphs[k - 1].codepoint) || g.codepoint < 0x20 || g.codepoint == 0x7F ||
                g.codepoint > kMissingGlyphKey || g.glyph.state < kLoaded || g.glyph.state > kFailed ||
                (drawn && (g.glyph.w <= 2 * kFontPad || g.glyph.h <= 2 * kFontPad || g.glyph.w > kMaxBox ||
                           g.glyph.h > kMaxBox)) ||
                std::abs(g.glyph.left) > kMaxBox || std::abs(g.glyph.top) > kMaxBox ||
                std::abs(g.glyph.advance) > 64 * kMaxBox)
                return Fail(why, "a glyph out of order or out of range");
            // Counted from the start of the coverage for now, since its place in the file is known
            // only after the last table.
            g.bitmap = coverage;
            coverage += BitmapBytes(g.glyph);
        }
        out.renderings.push_back(std::move(b));
    }
    const uint32_t coverageBytes = r.U32();
    if (!r.ok) return Fail(why, "cut short in its tables");
    // The stated count and the bytes left before the checksum must both equal the sum over the
    // glyphs, so that each bitmap lies inside the file.
    if (coverageBytes != coverage || size_t(r.end - r.p) != coverage)
        return Fail(why, "its coverage is not the size its glyphs say");
    // Turns the offsets into positions in the whole file: with start 500, a bitmap at 80 moves to
    // 580. Being indexes and not pointers, they still hold once the bytes are moved into the
    // atlas.
    const size_t start = size_t(r.p - bytes.data());
    for (BakedRendering& b : out.renderings)
        for (BakedGlyph& g : b.glyphs) g.bitmap += start;
    out.bytes = std::move(bytes);
    atlas = std::move(out);
    return true;
}

std::vector<uint8_t> WriteBakedAtlas(const std::vector<BakedFont>& fonts,
                                     const std::vector<const Rendering*>& renderings) {
    // Each rendering's record and coverage apart first, so that one with
    // the same bytes as another (an edged and a plain font) is kept once.
    std::vector<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>> written;
    // For each rendering passed in, its place in written: A, B and a twin of A give 0, 1, 0.
    std::vector<int> index;
    for (const Rendering* r : renderings) {
        Writer record, coverage;
        record.Put(uint32_t(r->size), 2);
        record.Put(r->bold, 1);
        record.Put(0, 1);
        record.Put(uint32_t(r->em), 4);
        record.Put(uint32_t(r->boldStrength), 4);
        record.Put(uint16_t(r->ascender), 2);
        const auto glyphs = GlyphsOf(*r);
        record.Put(glyphs.size(), 4);
        for (const auto& [c, g] : glyphs) {
            record.Put(c, 4);
            record.Put(uint16_t(g->w), 2), record.Put(uint16_t(g->h), 2);
            record.Put(uint16_t(g->left), 2), record.Put(uint16_t(g->top), 2);
            record.Put(uint32_t(g->advance), 4);
            record.Put(g->state, 1);
            record.Put(uint8_t(g->source), 1);
            if (g->state != kLoaded) continue;
            // The box's rows lie g->w bytes apart. Each copy drops the pad at both ends of a row,
            // and the loop bounds drop the padded rows above and below.
            const uint8_t* box = r->atlas.get() + g->offset;
            for (int y = kFontPad; y < g->h - kFontPad; ++y)
                coverage.out.insert(coverage.out.end(), box + y * g->w + kFontPad, box + (y + 1) * g->w - kFontPad);
        }
        std::pair<std::vector<uint8_t>, std::vector<uint8_t>> both{std::move(record.out), std::move(coverage.out)};
        const auto same = std::find(written.begin(), written.end(), both);
        // With no match, same is end() and the difference is the current size, the very place the
        // push_back below fills.
        index.push_back(int(same - written.begin()));
        if (same == written.end()) written.push_back(std::move(both));
    }

    Writer w;
    w.out.assign(kMagic, kMagic + sizeof kMagic);
    w.Put(kBakedAtlasVersion, 4);
    w.Put(0, 4);  // the length, filled in at the end
    w.Put(fonts.size(), 4);
    w.Put(written.size(), 4);
    for (const BakedFont& f : fonts) {
        const size_t length = std::min<size_t>(f.face.size(), 255);
        w.Put(length, 1);
        w.out.insert(w.out.end(), f.face.begin(), f.face.begin() + ptrdiff_t(length));
        w.Put(uint32_t(f.size), 2);
        w.Put(f.bold, 1);
        w.Put(f.edge, 1);
        // The font's number counts the renderings as passed in and must be in their range; index
        // turns it into the place left after twins are merged.
        w.Put(uint32_t(index[size_t(f.rendering)]), 2);
    }
    size_t coverage = 0;
    for (const auto& [record, pixels] : written) {
        w.out.insert(w.out.end(), record.begin(), record.end());
        coverage += pixels.size();
    }
    w.Put(coverage, 4);
    for (const auto& written1 : written) w.out.insert(w.out.end(), written1.second.begin(), written1.second.end());
    const uint32_t length = uint32_t(w.out.size() + 4);
    for (int i = 0; i < 4; ++i) w.out[sizeof kMagic + 4 + size_t(i)] = uint8_t(length >> (8 * i));
    // Comes last, as the sum also covers the length just filled in.
    w.Put(uint32_t(crc32(0, w.out.data(), uInt(w.out.size()))), 4);
    return std::move(w.out);
}
