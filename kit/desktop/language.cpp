// The translation table, the language in force and the Latin twins of the
// game's fonts. Lookups compare whole texts: the game passes each text as
// one literal, so a format and its English form stand side by side here
// and every conversion keeps its place (a test checks that). Our own table
// rather than gettext: gettext picks the language from the system's locale
// and reads compiled catalogues installed beside the program, while here
// the language is the player's setting (switchable mid-game, fixed in
// headless runs) and the texts are two dozen literals.
#include "kit/desktop/language.h"

#include <cstring>
#include <string>

#include "kit/draw/font.h"
#include "kit/core/kit_state.h"
#include "kit/desktop/player_settings.h"

namespace {

constexpr TranslatedText kTable[] = {
    // Window caption.
    {"TORVEL バージョン情報：1.00", "TORVEL version 1.00"},
    // Flight HUD, banner, result.
    {"ダメージ：%02d : スピード：%06.2fkm/h 飛行距離：%.2fm DIF：Lv.%.0f",
     "Damage: %02d : Speed: %06.2fkm/h Distance: %.2fm DIF: Lv.%.0f"},
    {"ROLL PLAY MODE  MD:%d  %d回目", "ROLL PLAY MODE  MD:%d  PLAY %d"},
    {"ACTION ROLL MODE  MD:%d  %d回目", "ACTION ROLL MODE  MD:%d  PLAY %d"},
    {"DIF Lv.%.0f MODE  MD:%d  %d回目", "DIF Lv.%.0f MODE  MD:%d  PLAY %d"},
    {"最高最終距離：%.2fm", "Best distance: %.2fm"},
    {"最高最終距離まであと：%.2fm", "To the best: %.2fm"},
    {"記録更新中!! +%.2fm", "NEW RECORD!! +%.2fm"},
    {"不動回避戦略と判断されたため速度制限", "Speed limited for immovable evasion"},
    {"解除", "FREE"},
    {"最終飛行距離：%.2fm", "Distance: %.2fm"},
    // Mode select.
    {"最高記録：%04d/%02d/%02d %02d:%02d:%02d %d回目 　%d回プレイ",
     "Best: %04d/%02d/%02d %02d:%02d:%02d  play %d of %d"},
    {"RollPlay MD:%d : 最高:%.2fm", "RollPlay MD:%d : Best:%.2fm"},
    {"ActionRoll MD:%d : 最高:%.2fm", "ActionRoll MD:%d : Best:%.2fm"},
    {"DIF Lv.%d MD:%d : 最高:%.2fm", "DIF Lv.%d MD:%d : Best:%.2fm"},
    {"合計最高距離/全合計距離 : %.2fm/%.2fm %04d/%02d/%02d %02d:%02d:%02d",
     "Sum of bests/Total : %.2fm/%.2fm %04d/%02d/%02d %02d:%02d:%02d"},
    {"↑↓・・・モード変更 ←→・・・MD変更 Enterキー・・・プレイ Space・・・グラフ",
     "Up/Down: choose mode    Left/Right: MD    Enter: play    Space: graph"},
    // Distance graph.
    {"%lld回目", "Play %lld"},
    {"最高飛行距離:%.2fm", "Best distance: %.2fm"},
    {"最終飛行距離:%.2fm", "Distance: %.2fm"},
    {"リタイア", "Retired"},
    {"最高距離 : %.2fm DIFLv.%dMODE MD:%d %04d/%02d/%02d %02d:%02d:%02d 幅:%.0f",
     "Best : %.2fm DIFLv.%dMODE MD:%d %04d/%02d/%02d %02d:%02d:%02d Width:%.0f"},
    {"最高距離 : %.2fm ACTIONROLLMODE MD:%d %04d/%02d/%02d %02d:%02d:%02d 幅:%.0f",
     "Best : %.2fm ACTIONROLLMODE MD:%d %04d/%02d/%02d %02d:%02d:%02d Width:%.0f"},
    {"最高距離 : %.2fm ROLLPLAYMODE MD:%d %04d/%02d/%02d %02d:%02d:%02d 幅:%.0f",
     "Best : %.2fm ROLLPLAYMODE MD:%d %04d/%02d/%02d %02d:%02d:%02d Width:%.0f"},
    {"←→・・・回数変更 マウスホイール:グラフ幅変更 BackSpaceキー・・・戻る",
     "Left/Right: choose play    Mouse wheel: graph width    BackSpace: back"},
};

struct LatinFace {
    const char* face;
    const char* latin;
    // A font's size is its line height. The Japanese stand-ins' line is one
    // em; Open Sans's is 1.36 em, so its line is scaled to make its em, and
    // so its letters, as tall as theirs. Comfortaa's capitals are tall
    // enough at its own line.
    double lineScale;
};

// The game's Japanese faces (and the default font's "") and the Latin faces
// that draw English for them; "consolas" and "Impact" already stand in
// with Latin faces.
constexpr LatinFace kLatinFaces[] = {
    {"Meiryo UI", "Open Sans", 1.36},
    {"AR P丸ゴシック体M", "Comfortaa", 1.0},
    {"", "Open Sans", 1.36},
};

const LatinFace* Latin(const char* face) {
    for (const LatinFace& l : kLatinFaces)
        if (std::strcmp(l.face, face ? face : "") == 0) return &l;
    return nullptr;
}

Language g_language = Language::Japanese;

// The caption as the game gave it: the one to translate again after a switch.
std::string g_caption;

// Fonts by the font module's index; twins are told here as fonts without
// a Latin face of their own.
constexpr int kMaxFonts = 64;
struct FontNote {
    const char* latinFace = nullptr;
    int size = 0, thickness = 0, type = 0;
    int twin = -1;
};
FontNote g_fonts[kMaxFonts];
int g_fontCount = 0;

bool English() { return g_language == Language::English; }

bool HasNonAscii(const char* text) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (*p >= 0x80) return true;
    return false;
}

// Only texts beyond ASCII are in the table, so an ASCII text costs one scan.
const TranslatedText* Find(const char* text) {
    if (!text || !HasNonAscii(text)) return nullptr;
    for (const TranslatedText& t : kTable)
        if (std::strcmp(t.japanese, text) == 0) return &t;
    return nullptr;
}

// The caption in the language in force into the window's configuration,
// and into the open window when it changed there.
void ShowCaptionInLanguage() {
    KitState& k = Kit();
    const char* shown = TextInLanguage(g_caption.c_str());
    if (k.config.caption == shown) return;
    k.config.caption = shown;
    if (k.started && k.backend) k.backend->setCaption(k.config.caption);
}

void MakeTwin(int font) {
    FontNote& n = g_fonts[font];
    if (!n.latinFace || n.twin >= 0) return;
    const int twin = FontCreate(n.latinFace, n.size, n.thickness, n.type);
    n.twin = twin;
    if (twin >= 0 && twin < kMaxFonts) {
        g_fonts[twin] = FontNote{};
        if (twin >= g_fontCount) g_fontCount = twin + 1;
    }
}

}  // namespace

const TranslatedText* TranslationTable(size_t& count) {
    count = sizeof kTable / sizeof kTable[0];
    return kTable;
}

const char* TextInLanguage(const char* text) {
    if (!English()) return text;
    const TranslatedText* t = Find(text);
    return t ? t->english : text;
}

void PutTextInLanguage(char* buffer, size_t size) {
    if (!English() || size == 0) return;
    const TranslatedText* t = Find(buffer);
    if (!t) return;
    std::strncpy(buffer, t->english, size - 1);
    buffer[size - 1] = 0;
}
void LanguageCaptionGiven(const char* caption) {
    g_caption = caption ? caption : "";
    ShowCaptionInLanguage();
}

const char* LatinFaceFor(const char* face) {
    const LatinFace* l = Latin(face);
    return l ? l->latin : nullptr;
}

void LanguageFontMade(int font, const char* face, int size, int thickness, int type) {
    if (font < 0 || font >= kMaxFonts) return;
    const LatinFace* l = Latin(face);
    g_fonts[font] = FontNote{l ? l->latin : nullptr, l ? int(size * l->lineScale + 0.5) : size, thickness, type, -1};
    if (font >= g_fontCount) g_fontCount = font + 1;
    if (English()) MakeTwin(font);
}

int FontInLanguage(int font) {
    if (!English() || font < 0 || font >= g_fontCount) return font;
    return g_fonts[font].twin >= 0 ? g_fonts[font].twin : font;
}

void LanguageForgetFonts() {
    for (int i = 0; i < g_fontCount; ++i) g_fonts[i] = FontNote{};
    g_fontCount = 0;
}

void KitSetLanguage(Language language) {
    g_language = language;
    ShowCaptionInLanguage();
    if (!English()) return;
    for (int i = 0, n = g_fontCount; i < n; ++i) MakeTwin(i);
    // Their atlases now, not in the next frame.
    if (Kit().started && Kit().canDraw && !Kit().warmFontsLater) FontWarmAll();
}

Language KitLanguage() { return g_language; }
