// The lookup of the game's texts, the language in force and the Latin twins
// of the game's fonts. Lookups compare whole texts: the game passes each
// text as one literal, so a format and its English form stand side by side
// in its table and every conversion keeps its place (a test checks that).
// Our own table
// rather than gettext: gettext picks the language from the system's locale
// and reads compiled catalogues installed beside the program, while here
// the language is the player's setting (switchable mid-game, fixed in
// headless runs) and the texts are two dozen literals.
#include "kit/desktop/language.h"

#include <cstring>
#include <string>

#include "kit/draw/font.h"

namespace {

// The game's texts, as handed over at start-up. These, the Latin faces, the
// language and the caption are the game's, given before the kit starts and
// kept over KitEnd; only the fonts' notes go with the fonts.
const TextPair* g_printed = nullptr;
size_t g_printedCount = 0;
const TextPair* g_captionPair = nullptr;

struct LatinFace {
    const char* face;
    const char* latin;
    double lineScale;
};

// The faces that draw English for the game's faces, as handed over.
constexpr int kMaxLatinFaces = 8;
LatinFace g_latinFaces[kMaxLatinFaces];
int g_latinFaceCount = 0;

LatinFace* Latin(const char* face) {
    for (int i = 0; i < g_latinFaceCount; ++i)
        if (std::strcmp(g_latinFaces[i].face, face ? face : "") == 0) return &g_latinFaces[i];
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
const TextPair* Find(const char* text) {
    if (!text || !HasNonAscii(text)) return nullptr;
    if (g_captionPair && std::strcmp((*g_captionPair)[0], text) == 0) return g_captionPair;
    for (size_t i = 0; i < g_printedCount; ++i)
        if (std::strcmp(g_printed[i][0], text) == 0) return &g_printed[i];
    return nullptr;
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

void LanguageSetTexts(const TextPair* printed, size_t count, const TextPair& caption) {
    g_printed = printed;
    g_printedCount = count;
    g_captionPair = &caption;
    std::string characters;
    for (size_t i = 0; i < count; ++i) characters.append(printed[i][0]).append(printed[i][1]);
    FontPreloadCharacters(characters.c_str());
}

void KitSetLatinFace(const char* face, const char* latin, double lineScale) {
    LatinFace* l = Latin(face);
    if (!l) {
        if (g_latinFaceCount == kMaxLatinFaces) return;
        l = &g_latinFaces[g_latinFaceCount++];
    }
    *l = LatinFace{face ? face : "", latin, lineScale};
}

const char* TextInLanguage(const char* text) {
    if (!English()) return text;
    const TextPair* t = Find(text);
    return t ? (*t)[1] : text;
}

void PutTextInLanguage(char* buffer, size_t size) {
    if (!English() || size == 0) return;
    const TextPair* t = Find(buffer);
    if (!t) return;
    std::strncpy(buffer, (*t)[1], size - 1);
    buffer[size - 1] = 0;
}

void LanguageCaptionGiven(const char* caption) { g_caption = caption ? caption : ""; }

const char* CaptionInLanguage() { return TextInLanguage(g_caption.c_str()); }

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

void LanguageSet(Language language) {
    g_language = language;
    if (!English()) return;
    for (int i = 0, n = g_fontCount; i < n; ++i) MakeTwin(i);
}

Language KitLanguage() { return g_language; }
