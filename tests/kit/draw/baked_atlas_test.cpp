// The baked glyph atlas: it draws exactly what FreeType draws at run time
// for every baked font over every baked character (a bake that drifted
// from the font code, or a reader that misplaces a box, shows here); it
// holds every font the game makes and every character of its texts; and a
// file that is not a whole atlas is refused with a reason, the game saying
// so at start.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "kit/core/kit_core.h"
#include "kit/core/settings_in_force.h"
#include "kit/desktop/notice.h"
#include "kit/desktop/pause_menu.h"
#include "kit/draw/baked_atlas.h"
#include "kit/draw/font.h"
#include "kit/files/font_atlas_file.h"
#include "kit/kit.h"
#include "shell/shell.h"
#include "tests/support/game_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int kW = Framebuffer::kWidth;
constexpr int kH = Framebuffer::kHeight;

std::vector<uint8_t> BakedBytes() {
    std::ifstream in(std::string(TORVEL_DATA_DIR) + "/fonts.atlas", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
        return;
    }
    const int more = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
    out += char((0xFF << (7 - more) & 0xFF) | c >> 6 * more);
    for (int shift = 6 * (more - 1); shift >= 0; shift -= 6) out += char(0x80 | (c >> shift & 0x3F));
}

// Every character of the rendering, a line of 12 each, and its missing-glyph
// box drawn by a character no face holds.
std::vector<std::string> LinesOf(const BakedRendering& r) {
    std::vector<std::string> lines(1);
    for (const BakedGlyph& g : r.glyphs) {
        if (lines.back().size() >= 12 * 3) lines.emplace_back();
        AppendUtf8(lines.back(), g.codepoint == kMissingGlyphKey ? 0xE000 : g.codepoint);
    }
    return lines;
}

// The pages of the lines drawn with the font (made here, or the one
// given), edged text on a light ground and every line twice, alpha-blended
// and added, as the game draws.
std::vector<std::vector<uint32_t>> Pages(const BakedFont& f, const std::vector<std::string>& lines, int font = -1) {
    if (font < 0) font = FontCreate(f.face.c_str(), f.size, f.bold ? 10 : 1, f.edge ? FONT_EDGE : FONT_PLAIN);
    auto fb = std::make_unique<Framebuffer>();
    std::vector<std::vector<uint32_t>> pages;
    int y = kH;
    for (const std::string& line : lines) {
        if (y + 2 * f.size > kH) {
            if (y < kH) pages.emplace_back(fb->pixels, fb->pixels + kW * kH);
            std::fill(fb->pixels, fb->pixels + kW * kH, 0x607080);
            y = 0;
        }
        FontDrawText(*fb, {BLEND_ALPHA, 220}, font, 3, y, 0xFFE060, line.c_str());
        FontDrawText(*fb, {BLEND_ADD, 255}, font, kW / 2, y, 0x40A0FF, line.c_str());
        y += f.size + f.size / 2;
    }
    pages.emplace_back(fb->pixels, fb->pixels + kW * kH);
    return pages;
}

class BakedAtlasTest : public ::testing::Test {
protected:
    void SetUp() override {
        GiveKitTheGame();
        bytes = BakedBytes();
        ASSERT_FALSE(bytes.empty()) << "no " << TORVEL_DATA_DIR << "/fonts.atlas: the build bakes it";
        std::string why;
        ASSERT_TRUE(ReadBakedAtlas(bytes, atlas, why)) << why;
    }
    void TearDown() override {
        FontShutdown();
        FontForgetBakedAtlas();
    }
    std::vector<uint8_t> bytes;
    BakedAtlas atlas;
};

TEST_F(BakedAtlasTest, DrawsTheSamePixelsAsFreeTypeForEveryFontAndCharacter) {
    ASSERT_GE(atlas.fonts.size(), 10u);
    for (const BakedFont& f : atlas.fonts) {
        const std::vector<std::string> lines = LinesOf(atlas.renderings[size_t(f.rendering)]);
        std::string why;
        ASSERT_TRUE(FontUseBakedAtlas(bytes, why)) << why;
        const std::vector<std::vector<uint32_t>> baked = Pages(f, lines);
        ASSERT_TRUE(FontFromBakedAtlas(0)) << f.face;
        FontShutdown();
        FontForgetBakedAtlas();
        const std::vector<std::vector<uint32_t>> rasterised = Pages(f, lines);
        ASSERT_FALSE(FontFromBakedAtlas(0));
        FontShutdown();
        ASSERT_EQ(baked.size(), rasterised.size());
        for (size_t p = 0; p < baked.size(); ++p)
            EXPECT_TRUE(baked[p] == rasterised[p]) << "\"" << f.face << "\" " << f.size << (f.bold ? " bold" : "")
                                                   << (f.edge ? " edged" : "") << ", page " << p;
    }
}

// A font's glyphs come out of the atlas's bytes the first time each is
// drawn; when those bytes go (another atlas read, or none), a font made
// from them must still draw its characters not drawn yet.
TEST_F(BakedAtlasTest, AFontKeepsItsGlyphsNotYetDrawnWhenTheAtlasGoes) {
    const auto edged = std::find_if(atlas.fonts.begin(), atlas.fonts.end(), [](const BakedFont& f) { return f.edge; });
    ASSERT_NE(edged, atlas.fonts.end());
    const std::vector<std::string> lines = LinesOf(atlas.renderings[size_t(edged->rendering)]);
    ASSERT_GE(lines.size(), 2u);
    std::string why;
    ASSERT_TRUE(FontUseBakedAtlas(bytes, why)) << why;
    const std::vector<std::vector<uint32_t>> whole = Pages(*edged, lines);
    FontShutdown();

    ASSERT_TRUE(FontUseBakedAtlas(bytes, why)) << why;
    (void)Pages(*edged, {lines[0]});
    ASSERT_TRUE(FontFromBakedAtlas(0));
    FontForgetBakedAtlas();
    const std::vector<std::vector<uint32_t>> after = Pages(*edged, lines, 0);
    ASSERT_EQ(after.size(), whole.size());
    for (size_t p = 0; p < whole.size(); ++p) EXPECT_TRUE(after[p] == whole[p]) << "page " << p;
}

// Every font the game, its language switch and its pause menu make comes
// from the atlas, and every rendering holds ASCII and the game's texts.
TEST_F(BakedAtlasTest, HoldsEveryFontTheGameMakesAndEveryCharacterOfItsTexts) {
    const int notBaked = FontCharactersNotBaked();
    TempWorkFolder folder;
    VirtualBackend::Options o;
    o.drawPixels = true;
    GameRun run(o);
    ASSERT_TRUE(run.frames(3));
    ASSERT_STREQ(KitFontAtlasError(), "");
    auto picture = std::make_unique<Framebuffer>();
    for (Language language : {Language::English, Language::Japanese}) {
        KitSetLanguage(language);
        for (PausePage page : {PausePage::Main, PausePage::Controls, PausePage::HowToPlay, PausePage::QuitQuestion}) {
            PauseMenu menu{};
            menu.page = page;
            DrawPauseMenu(*picture, &menu);
        }
        DrawInactiveNotice(*picture, nullptr);
        ASSERT_TRUE(run.frames(2));
    }
    EXPECT_EQ(FontCharactersNotBaked(), notBaked) << "a text of the game or its menus has a character not baked";
    int fonts = 0;
    for (int font = 0; FontLineHeight(font) > 0; ++font, ++fonts)
        EXPECT_TRUE(FontFromBakedAtlas(font)) << "font " << font << " is not baked";
    EXPECT_GE(fonts, 20) << "the game's, their Latin twins, the default and the menu's";

    std::vector<char32_t> wanted;
    for (char32_t c = 0x20; c < 0x7F; ++c) wanted.push_back(c);
    const std::string preloaded = FontPreloadedCharacters();
    for (size_t i = 0; i < preloaded.size();) {
        const unsigned char b = preloaded[i];
        const int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
        char32_t c = b & (0x3F >> more);
        for (int k = 1; k <= more; ++k) c = c << 6 | (preloaded[i + k] & 0x3F);
        wanted.push_back(c);
        i += more + 1;
    }
    ASSERT_GT(wanted.size(), 95u + 50u);
    for (const BakedRendering& r : atlas.renderings) {
        for (char32_t c : wanted) {
            const bool held = std::any_of(r.glyphs.begin(), r.glyphs.end(),
                                          [&](const BakedGlyph& g) { return g.codepoint == c; });
            EXPECT_TRUE(held) << "U+" << std::hex << uint32_t(c) << " not baked at size " << std::dec << r.size;
        }
        EXPECT_EQ(r.glyphs.back().codepoint, kMissingGlyphKey);
    }
}

// The window game reads the atlas on the helper thread that builds the
// atlases after its first frame, and its fonts come from it.
TEST_F(BakedAtlasTest, ReadOnTheFontsHelperThreadAsTheWindowGameDoes) {
    const int font = FontCreate("Meiryo UI", 16, 1, FONT_EDGE);
    FontWarmAllInBackground([] {
        std::string why;
        EXPECT_TRUE(FontUseBakedAtlas(BakedBytes(), why)) << why;
    });
    EXPECT_TRUE(FontFromBakedAtlas(font));
}

// A file is refused whole: anything short of an atlas of this version.
TEST_F(BakedAtlasTest, DamagedCutOrForeignFilesAreRefusedWithAReason) {
    auto withChecksum = [](std::vector<uint8_t> b) {
        b.resize(b.size() - 4);
        const uint32_t crc = uint32_t(crc32(0, b.data(), uInt(b.size())));
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(crc >> (8 * i)));
        return b;
    };
    auto setU32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, "not a glyph atlas"});
    cases.push_back({"a PNG", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13}, "not a glyph atlas"});
    for (size_t cut : {size_t(12), size_t(16), bytes.size() / 2, bytes.size() - 1})
        cases.push_back({"cut short", std::vector<uint8_t>(bytes.begin(), bytes.begin() + ptrdiff_t(cut)), "cut short"});
    std::vector<uint8_t> flipped = bytes;
    flipped[flipped.size() * 3 / 4] ^= 0x10;
    cases.push_back({"a byte of coverage changed", flipped, "checksum"});
    std::vector<uint8_t> version = bytes;
    setU32(version, 8, 2);
    cases.push_back({"another version", withChecksum(version), "version 2"});
    std::vector<uint8_t> fonts = bytes;
    setU32(fonts, 16, 0xFFFFFFF0u);
    cases.push_back({"a huge count of fonts", withChecksum(fonts), "more fonts"});
    std::vector<uint8_t> longer = bytes;
    longer.insert(longer.end() - 4, {1, 2, 3});
    setU32(longer, 12, uint32_t(longer.size()));
    cases.push_back({"bytes after the coverage", withChecksum(longer), "coverage"});
    for (const Case& c : cases) {
        BakedAtlas read;
        std::string why;
        EXPECT_FALSE(ReadBakedAtlas(c.bytes, read, why)) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_FALSE(FontUseBakedAtlas(c.bytes, why)) << c.what;
        EXPECT_FALSE(FontHasBakedAtlas()) << c.what;
    }
}

// The game starts without the atlas, or with a damaged one, says which
// file and why on standard error and in a notice, and draws its text with
// the desktop's fonts.
TEST_F(BakedAtlasTest, TheGameSaysAtStartWhenTheAtlasCannotBeRead) {
    for (const bool damaged : {false, true}) {
        TempWorkFolder folder(false);
        fs::create_directory("data");
        for (const auto& entry : fs::directory_iterator(TORVEL_DATA_DIR))
            if (entry.path().filename() != "fonts.atlas")
                fs::create_symlink(entry.path(), fs::path("data") / entry.path().filename());
        if (damaged) {
            std::ofstream out("data/fonts.atlas", std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size() / 2));
        }
        testing::internal::CaptureStderr();
        VirtualBackend::Options o;
        o.drawPixels = true;
        GameRun run(o);
        ASSERT_TRUE(run.frames(2));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("cannot load the glyph atlas"), std::string::npos) << err;
        EXPECT_NE(err.find("data/fonts.atlas: "), std::string::npos) << err;
        EXPECT_NE(err.find(damaged ? "cut short" : "No such file"), std::string::npos) << err;
        EXPECT_STREQ(KitNoticeText(NOTICE_ASSETS),
                     "The glyph atlas could not be loaded; see the terminal or torvel --where");
        EXPECT_FALSE(FontFromBakedAtlas(0));
        EXPECT_GT(FontLineHeight(0), 0);
        // The window game's start, which reads the atlas after its first
        // frame, finds the same from the file's header.
        std::string why;
        EXPECT_FALSE(CheckFontAtlas(why));
        EXPECT_NE(why.find(damaged ? "cut short" : "No such file"), std::string::npos) << why;
    }
}

}  // namespace
