// The game's texts in the player's language. Japanese is the game's own:
// its texts pass untouched. In English the kit prints, draws and traces the
// English form of each text instead, at the same place, in Latin faces that
// stand in for the game's Japanese ones. The game code never knows.
#pragma once

#include <cstddef>

struct TranslatedText {
    const char* japanese;  // a text or printf format exactly as the game passes it
    const char* english;   // the same conversions in the same order
};

// Every text the game prints that has an English form.
const TranslatedText* TranslationTable(size_t& count);

// The text or format to print in the language in force: its English form
// when there is one, else the text itself.
const char* TextInLanguage(const char* text);
// The same for a text already formatted into buffer (texts the game passes
// through "%s"): replaced in place by its English form when it has one.
void PutTextInLanguage(char* buffer, size_t size);

// The window caption exactly as the game gives it. The window shows it in
// the language in force and is retitled when the language changes.
void LanguageCaptionGiven(const char* caption);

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
