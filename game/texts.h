// The game's texts in its own language, Japanese, each with its English
// form, and the Latin faces that draw the English in place of the game's
// Japanese faces. The shell hands them to the kit at start-up; the game's
// code prints the Japanese and never knows which language is shown.
#pragma once

#include <cstddef>

// Each text with its English form: [0] the text or printf format exactly as
// the game passes it, [1] the same conversions in the same order.

// The window caption.
extern const char* const kCaptionText[2];

// Every text the game prints that has an English form: its Japanese, and
// the few lines the game itself prints in English, said more plainly.
extern const char* const kPrintedTexts[][2];
extern const size_t kPrintedTextCount;

// One of the game's faces (or the kit's default font, "") and the Latin face
// that draws English for it. A font's size is its line height: lineScale
// makes the Latin letters as tall as the Japanese ones.
struct EnglishFace {
    const char* face;
    const char* latin;
    double lineScale;
};
extern const EnglishFace kEnglishFaces[];
extern const size_t kEnglishFaceCount;
