// The game's texts in the player's language. Japanese is the game's own:
// its texts pass untouched. In English the kit prints, draws and traces the
// English form of each text instead, at the same place, in Latin faces that
// stand in for the game's Japanese ones. The game code never knows.
//
// The kit holds no text of the game: the shell hands the texts and the
// Latin faces over at start-up, before the kit starts.
#pragma once

#include <cstddef>

enum class Language { Japanese = 0, English = 1 };

// The language the kit prints the game's texts in. The core puts a new one
// in force (KitSetLanguage, kit/core/settings_in_force.h): this module
// keeps it and makes the Latin twins of the fonts made so far.
void LanguageSet(Language language);
Language KitLanguage();

// A text of the game and its English form: [0] the text or printf format
// exactly as the game passes it, [1] the same conversions in the same order.
using TextPair = const char* const[2];

// The texts the game prints, and the window caption. The arrays stay the
// caller's and are used from then on; a later call replaces them. The
// characters beyond ASCII of the printed texts go into every font atlas
// made after this, so no frame rasterises them; the caption's never do,
// as no font draws it.
// (KitSetTexts, kit/core/settings_in_force.h, hands them over; this keeps them.)
void LanguageSetTexts(const TextPair* printed, size_t count, const TextPair& caption);

// Draws English in latin in place of face, its line height scaled by
// lineScale (a font's size is its line height, and the faces' lines differ
// in ems). The strings stay the caller's; a face given again is replaced.
// A face without one draws its English itself.
void KitSetLatinFace(const char* face, const char* latin, double lineScale);

// The text or format to print in the language in force: its English form
// when there is one, else the text itself.
const char* TextInLanguage(const char* text);
// The same for a text already formatted into buffer (texts the game passes
// through "%s"): replaced in place by its English form when it has one.
void PutTextInLanguage(char* buffer, size_t size);

// The window caption exactly as the game gives it, and the same in the
// language in force: the window shows that one and is retitled by the core
// when the language changes.
void LanguageCaptionGiven(const char* caption);
const char* CaptionInLanguage();

// The face that draws English in place of face; null when face itself
// draws Latin well.
const char* LatinFaceFor(const char* face);

// Fonts. Each font the kit makes is told here; while English is in force
// it gets a twin in its Latin face, made once, so no frame pays for it.
void LanguageFontMade(int font, const char* face, int size, int thickness, int type);
// The font that draws text in the language in force.
int FontInLanguage(int font);
// At kit end, when the font module forgets its fonts.
void LanguageForgetFonts();
