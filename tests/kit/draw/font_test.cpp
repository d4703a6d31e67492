// Fonts: every character of the game's texts has a glyph in the face each
// font entry resolves to, text draws where it should, edged text has its
// black edge, bad UTF-8 is harmless, and drawing needs no allocation.
#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kit/desktop/language.h"
#include "kit/draw/font.h"
#include "kit/kit.h"
#include "kit/core/kit_state.h"
#include "kit/core/kit_core.h"
#include "kit/backends/virtual_backend.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/game_fixture.h"
#include "kit/core/settings_in_force.h"

namespace {

constexpr int kW = Framebuffer::kWidth;
constexpr int kH = Framebuffer::kHeight;

// Every text the game prints that goes beyond ASCII (the format strings;
// the values put into them are ASCII).
const char* const kGameTexts[] = {
    "ダメージ：%02d : スピード：%06.2fkm/h 飛行距離：%.2fm DIF：Lv.%.0f",
    "最高最終距離：%.2fm",
    "最高最終距離まであと：%.2fm",
    "記録更新中!! +%.2fm",
    "不動回避戦略と判断されたため速度制限",
    "解除",
    "最終飛行距離：%.2fm",
    "ROLL PLAY MODE  MD:%d  %d回目",
    "ACTION ROLL MODE  MD:%d  %d回目",
    "DIF Lv.%.0f MODE  MD:%d  %d回目",
    "RollPlay MD:%d : 最高:%.2fm",
    "ActionRoll MD:%d : 最高:%.2fm",
    "DIF Lv.%d MD:%d : 最高:%.2fm",
    "最高記録：%04d/%02d/%02d %02d:%02d:%02d %d回目 　%d回プレイ",
    "合計最高距離/全合計距離 : %.2fm/%.2fm %04d/%02d/%02d %02d:%02d:%02d",
    "↑↓・・・モード変更 ←→・・・MD変更 Enterキー・・・プレイ Space・・・グラフ",
    "←→・・・回数変更 マウスホイール:グラフ幅変更 BackSpaceキー・・・戻る",
    "%d回目",
    "最高飛行距離:%.2fm",
    "最終飛行距離:%.2fm",
    "リタイア",
    "最高距離 : %.2fm ROLLPLAYMODE MD:%d %04d/%02d/%02d %02d:%02d:%02d 幅:%.0f",
};

// The faces of the shell's font table, and the default font's.
const char* const kFaces[] = {"Meiryo UI", "AR P丸ゴシック体M", "consolas", "Impact", ""};
const char* const kJapaneseFaces[] = {"Meiryo UI", "AR P丸ゴシック体M", ""};

std::vector<uint32_t> Decode(const char* utf8) {
    std::vector<uint32_t> out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
        uint32_t c = *p++;
        int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        c &= more == 3 ? 0x07 : more == 2 ? 0x0F : more == 1 ? 0x1F : 0x7F;
        while (more-- > 0) c = c << 6 | (*p++ & 0x3F);
        out.push_back(c);
    }
    return out;
}

std::vector<uint32_t> GameCharacters() {
    std::vector<uint32_t> all;
    for (uint32_t c = 0x20; c < 0x7F; ++c) all.push_back(c);
    for (const char* t : kGameTexts)
        for (uint32_t c : Decode(t)) all.push_back(c);
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

std::string Hex(uint32_t c) {
    char b[16];
    snprintf(b, sizeof b, "U+%04X", c);
    return b;
}

struct Box {
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;  // inclusive
    int count = 0;
};

class FontTest : public ::testing::Test {
protected:
    // The game's characters preloaded, as at start-up.
    void SetUp() override { GiveKitTheGame(); }
    void TearDown() override { FontShutdown(); }
    void Fill(uint32_t colour) { std::fill(fb->pixels, fb->pixels + kW * kH, colour); }
    uint32_t At(int x, int y) const { return fb->pixels[y * kW + x]; }
    Box Changed(uint32_t background) const {
        Box b;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (At(x, y) != background) {
                    b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
                    b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
                    ++b.count;
                }
        return b;
    }
    std::unique_ptr<Framebuffer> fb = std::make_unique<Framebuffer>();
};

TEST_F(FontTest, EveryGameCharacterHasAGlyphInEveryFace) {
    const std::vector<uint32_t> chars = GameCharacters();
    for (const char* face : kFaces) {
        const int font = FontCreate(face, 16, 1, FONT_EDGE);
        ASSERT_STRNE(FontFacePath(font), "") << "no face for \"" << face << "\"";
        for (uint32_t c : chars) EXPECT_GE(FontGlyphSource(font, c), 0) << Hex(c) << " missing for \"" << face << "\"";
    }
}

TEST_F(FontTest, JapaneseFacesStandInWithAJapaneseFace) {
    // A plain fontconfig match for these names gives a face without kana;
    // the stand-ins must carry the game's Japanese themselves, so the text
    // keeps one look.
    for (const char* face : kJapaneseFaces) {
        const int font = FontCreate(face, 16, 1, FONT_EDGE);
        for (uint32_t c : GameCharacters())
            EXPECT_EQ(FontGlyphSource(font, c), 0) << Hex(c) << " not in the own face of \"" << face << "\" ("
                                                   << FontFacePath(font) << ")";
    }
    const std::string rounded = FontFacePath(FontCreate("AR P丸ゴシック体M", 16, 1, FONT_EDGE));
    const std::string gothic = FontFacePath(FontCreate("Meiryo UI", 16, 1, FONT_EDGE));
    EXPECT_NE(rounded, gothic) << "the rounded face has a stand-in of its own";
    EXPECT_NE(std::string(FontFacePath(FontCreate("consolas", 16, 1, FONT_EDGE))), gothic);
}

TEST_F(FontTest, UnknownFaceFallsBackToAFaceThatDraws) {
    const int font = FontCreate("No Such Face At All", 16, 1, FONT_PLAIN);
    EXPECT_STRNE(FontFacePath(font), "");
    FontDrawText(*fb, {BLEND_NONE, 255}, font, 10, 10, 0xFFFFFF, "Abc 最高");
    EXPECT_GT(Changed(0).count, 0);
}

TEST_F(FontTest, PreloadedCharactersCoverTheGameTexts) {
    // Characters outside this set are rasterised on first use, inside a
    // frame; the game's own must all be in it.
    const std::vector<uint32_t> preloaded = Decode(FontPreloadedCharacters());
    for (uint32_t c : GameCharacters()) {
        if (c < 0x80) continue;
        EXPECT_NE(std::find(preloaded.begin(), preloaded.end(), c), preloaded.end()) << Hex(c);
    }
}

// What the kit preloads comes from the texts handed to it: every character
// beyond ASCII of the printed texts in either language, once each, in code
// point order, whatever its UTF-8 length; the caption's are never drawn.
TEST_F(FontTest, PreloadedCharactersAreThoseOfThePrintedTexts) {
    static const char* const printed[][2] = {{"ばあ%d ば", "é ba"}, {"あ😀", "a b"}};
    static const char* const caption[2] = {"字幕", "caption"};
    KitSetTexts(printed, 2, caption);
    EXPECT_STREQ(FontPreloadedCharacters(), "éあば😀");
    GiveKitTheGame();
}

TEST_F(FontTest, TextSitsBelowAndRightOfItsPoint) {
    struct Case {
        const char* face;
        int size, thickness, type;
    } cases[] = {
        {"Meiryo UI", 16, 1, FONT_EDGE},      {"AR P丸ゴシック体M", 32, 10, FONT_EDGE},
        {"consolas", 12, 5, FONT_PLAIN},      {"Impact", 50, 10, FONT_PLAIN},
        {"", 16, 1, FONT_PLAIN},
    };
    for (const Case& c : cases) {
        RasterClear(*fb);
        const int font = FontCreate(c.face, c.size, c.thickness, c.type);
        FontDrawText(*fb, {BLEND_ALPHA, 255}, font, 100, 200, 0xFFFFFF, "Hg最高");
        const Box b = Changed(0);
        const int edge = c.type == FONT_EDGE ? 1 : 0;
        EXPECT_GT(b.count, 20) << c.face;
        EXPECT_GE(b.x0, 100 - edge) << c.face;
        EXPECT_GE(b.y0, 200 - edge) << c.face;
        EXPECT_LT(b.y1, 200 + c.size + 1 + edge) << c.face << ": taller than its size";
        EXPECT_GT(b.y1 - b.y0, c.size * 2 / 3) << c.face << ": much smaller than its size";
        EXPECT_EQ(FontLineHeight(font), c.size);
    }
}

TEST_F(FontTest, OnlyAThickThicknessDrawsBolder) {
    auto ink = [&](int thickness, int type) {
        RasterClear(*fb);
        const int font = FontCreate("AR P丸ゴシック体M", 32, thickness, type);
        FontDrawText(*fb, {BLEND_NONE, 255}, font, 10, 10, 0xFFFFFF, "RollPlay 最高");
        long sum = 0;
        for (uint32_t p : fb->pixels) sum += p & 0xFF;
        return sum;
    };
    const long thin = ink(1, FONT_EDGE);
    EXPECT_EQ(ink(3, FONT_EDGE), thin);
    EXPECT_EQ(ink(5, FONT_EDGE), thin);
    EXPECT_GT(ink(10, FONT_EDGE), thin * 11 / 10);
}

TEST_F(FontTest, EdgedTextHasABlackEdgePlainTextNone) {
    // The plain font comes second: it must not pick up the edged one's glyphs.
    const uint32_t grey = 0x808080;
    for (int type : {FONT_EDGE, FONT_PLAIN}) {
        Fill(grey);
        const int font = FontCreate("Meiryo UI", 16, 1, type);
        FontDrawText(*fb, {BLEND_ALPHA, 255}, font, 50, 50, 0xFFFFFF, "ダメージ：07");
        auto bright = [&](int x, int y) { return (At(x, y) & 0xFF) > 0xC0; };
        int darker = 0, lighter = 0, blackNextToWhite = 0;
        for (int y = 1; y < kH - 1; ++y)
            for (int x = 1; x < kW - 1; ++x) {
                const uint32_t p = At(x, y);
                darker += (p & 0xFF) < 0x80;
                lighter += (p & 0xFF) > 0x80;
                if ((p & 0xFF) < 0x40 && (bright(x + 1, y) || bright(x - 1, y) || bright(x, y + 1) || bright(x, y - 1)))
                    ++blackNextToWhite;
            }
        EXPECT_GT(lighter, 50) << type;
        if (type == FONT_EDGE) {
            EXPECT_GT(darker, 50);
            EXPECT_GT(blackNextToWhite, 10) << "the edge hugs the glyphs";
        } else {
            EXPECT_EQ(darker, 0) << "white over grey never darkens without an edge";
        }
    }
}

TEST_F(FontTest, TextFollowsTheBlendMode) {
    const int font = FontCreate("consolas", 16, 1, FONT_EDGE);
    Fill(0x404040);
    FontDrawText(*fb, {BLEND_ALPHA, 0}, font, 10, 10, 0xFFFFFF, "HIGH SCORE !!");
    EXPECT_EQ(Changed(0x404040).count, 0) << "parameter 0 draws nothing";

    // Additive: no edge (black adds nothing), only the colour's channels rise.
    FontDrawText(*fb, {BLEND_ADD, 255}, font, 10, 10, 0x00FF00, "HIGH SCORE !!");
    int risen = 0;
    for (uint32_t p : fb->pixels) {
        ASSERT_EQ(p & 0xFF00FF, 0x400040u);
        ASSERT_GE((p >> 8) & 0xFF, 0x40u);
        risen += ((p >> 8) & 0xFF) > 0x40;
    }
    EXPECT_GT(risen, 50);

    // Half strength gives about half the full-strength change, pixel by pixel.
    auto full = std::make_unique<Framebuffer>();
    std::fill(full->pixels, full->pixels + kW * kH, 0u);
    RasterClear(*fb);
    FontDrawText(*full, {BLEND_ALPHA, 255}, font, 10, 10, 0xFFFFFF, "HIGH");
    FontDrawText(*fb, {BLEND_ALPHA, 128}, font, 10, 10, 0xFFFFFF, "HIGH");
    for (int i = 0; i < kW * kH; ++i) {
        const int f = full->pixels[i] & 0xFF, h = fb->pixels[i] & 0xFF;
        ASSERT_NEAR(h, f / 2, 2) << i;
    }
}

TEST_F(FontTest, MalformedUtf8DrawsAsQuestionMarks) {
    const int font = FontCreate("Meiryo UI", 16, 1, FONT_PLAIN);
    struct Case {
        const char* bad;
        const char* same;
    } cases[] = {
        {"\xFF", "?"},
        {"A\x80" "B", "A?B"},
        {"\xE6\x9C", "??"},                // cut short at the end
        {"\xE6\x9C" "A", "??A"},            // cut short before ASCII
        {"\xC0\xAF", "??"},                 // overlong '/'
        {"\xED\xA0\x80", "???"},            // a surrogate
        {"\xF4\x90\x80\x80", "????"},       // beyond U+10FFFF
        {"\xE6\x9C\x80", "\xE6\x9C\x80"},   // valid: itself
    };
    auto other = std::make_unique<Framebuffer>();
    for (const Case& c : cases) {
        RasterClear(*fb);
        std::fill(other->pixels, other->pixels + kW * kH, 0u);
        FontDrawText(*fb, {BLEND_NONE, 255}, font, 20, 20, 0xFFFFFF, c.bad);
        FontDrawText(*other, {BLEND_NONE, 255}, font, 20, 20, 0xFFFFFF, c.same);
        EXPECT_EQ(std::memcmp(fb->pixels, other->pixels, sizeof fb->pixels), 0) << c.same;
    }
    FontDrawText(*fb, {BLEND_NONE, 255}, font, 20, 20, 0xFFFFFF, nullptr);
    FontDrawText(*fb, {BLEND_NONE, 255}, -1, 20, 20, 0xFFFFFF, "x");
    FontDrawText(*fb, {BLEND_NONE, 255}, 99999, 20, 20, 0xFFFFFF, "x");
}

TEST_F(FontTest, FarPositionsAndLongTextsClip) {
    const int font = FontCreate("AR P丸ゴシック体M", 32, 10, FONT_EDGE);
    std::string longText;
    for (int i = 0; i < 40; ++i) longText += "最高飛行距離WWW";
    for (int x : {INT_MIN, -100000, -20, 0, 690, 699, 700, INT_MAX})
        for (int y : {INT_MIN, -40, -10, 540, 549, 550, INT_MAX})
            FontDrawText(*fb, {BLEND_ADD, 255}, font, x, y, 0xFFFFFF, longText.c_str());
    RasterClear(*fb);
    FontDrawText(*fb, {BLEND_ALPHA, 255}, font, -30, -10, 0xFFFFFF, longText.c_str());
    const Box b = Changed(0);
    EXPECT_EQ(b.x0, 0);
    EXPECT_EQ(b.y0, 0);
    EXPECT_EQ(b.x1, kW - 1) << "the long text runs off the right edge";
}

TEST_F(FontTest, DrawingKnownCharactersAllocatesNothing) {
    const int font = FontCreate("Meiryo UI", 16, 1, FONT_EDGE);
    FontWarmAll();
    const uint64_t before = AllocationCount();
    for (const char* t : kGameTexts) FontDrawText(*fb, {BLEND_ALPHA, 200}, font, 5, 5, 0xFFFFFF, t);
    EXPECT_EQ(AllocationCount(), before);
}

// The window game builds its atlases on a helper thread after its first
// frame; text drawn at once waits for them and comes out the same, and the
// font files' pages dropped after each atlas are read back when needed.
TEST_F(FontTest, AtlasesBuiltInTheBackgroundDrawTheSameText) {
    const char* text = "HIGH SCORE !! 最高最終距離：12.5m 漢字";  // 漢字: met later
    auto draw = [&](bool background) {
        const int edged = FontCreate("Meiryo UI", 16, 1, FONT_EDGE);
        const int plain = FontCreate("Impact", 50, 10, FONT_PLAIN);
        if (background) FontWarmAllInBackground();
        else FontWarmAll();
        Fill(0x203040);
        FontDrawText(*fb, {BLEND_ALPHA, 200}, edged, 5, 5, 0xFFFF00, text);
        FontDrawText(*fb, {BLEND_ADD, 255}, plain, 5, 40, 0x80FF80, text);
        std::vector<uint32_t> pixels(fb->pixels, fb->pixels + kW * kH);
        FontShutdown();
        return pixels;
    };
    const std::vector<uint32_t> atOnce = draw(false);
    EXPECT_TRUE(draw(true) == atOnce);
    EXPECT_GT(std::count_if(atOnce.begin(), atOnce.end(), [](uint32_t p) { return p != 0x203040; }), 500);
}

TEST_F(FontTest, CharactersMetLaterAreDrawnToo) {
    const int font = FontCreate("Meiryo UI", 16, 1, FONT_PLAIN);
    FontDrawText(*fb, {BLEND_NONE, 255}, font, 5, 5, 0xFFFFFF, "漢字テスト");
    const Box first = Changed(0);
    EXPECT_GT(first.count, 30);
    RasterClear(*fb);
    FontDrawText(*fb, {BLEND_NONE, 255}, font, 5, 5, 0xFFFFFF, "漢字テスト");
    EXPECT_EQ(Changed(0).count, first.count) << "the second time from the atlas, the same";
}

// Characters met later fill the spare room until the table of them is
// full; after that they draw nothing, and none of them disturbs a glyph
// stored before it.
TEST_F(FontTest, ManyCharactersMetLaterLeaveEarlierGlyphsWhole) {
    const char* text = "HIGH 最高 漢字 g|";
    const int font = FontCreate("Meiryo UI", 32, 10, FONT_EDGE);
    auto drawText = [&] {
        Fill(0x203040);
        FontDrawText(*fb, {BLEND_ALPHA, 255}, font, 5, 5, 0xFFFF00, text);
        return std::vector<uint32_t>(fb->pixels, fb->pixels + kW * kH);
    };
    const std::vector<uint32_t> before = drawText();
    int drawn = 0;
    for (uint32_t c = 0x4E00; c < 0x4E00 + 3 * 300; c += 3) {
        char utf8[4] = {char(0xE0 | c >> 12), char(0x80 | (c >> 6 & 0x3F)), char(0x80 | (c & 0x3F)), 0};
        Fill(0);
        FontDrawText(*fb, {BLEND_ALPHA, 255}, font, 100, 100, 0xFFFFFF, utf8);
        drawn += Changed(0).count > 0;
    }
    EXPECT_GT(drawn, 100) << "the spare room holds the characters met later";
    EXPECT_LT(drawn, 300) << "the table of characters met later is bounded";
    EXPECT_TRUE(drawText() == before);
}

// The kit's PrintText uses the default font made at KitInit.
TEST(FontKitTest, PrintTextDrawsWithTheDefaultFontWithoutAllocating) {
    VirtualBackend::Options o;
    o.drawPixels = true;
    VirtualBackend backend(o);
    KitUseBackend(&backend);
    ASSERT_EQ(KitInit(), 0);
    SetBlendMode(BLEND_ADD, 255);
    const uint64_t before = AllocationCount();
    PrintText(0, 0, MakeColor(255, 255, 255), "Comm:Blue&Green %d", 42);
    EXPECT_EQ(AllocationCount(), before);
    int lit = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 200; ++x) lit += KitShownPicture().pixels[y * kW + x] != 0;
    EXPECT_GT(lit, 50);
    KitEnd();
    KitUseBackend(nullptr);
}

}  // namespace
