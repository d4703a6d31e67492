// "Quit and lose this run?": asked once before a quit or a window close
// would throw away a run in progress. Plain state worked by the game's
// keys (arrows choose, RETURN answers, ESC or BACKSPACE say no), so tests
// drive it without a window; drawn as a page of the pause menu.
#pragma once

#include "kit/draw/raster.h"

struct QuitQuestion {
    bool yes = false;  // the answer chosen; "No" first, so a stray RETURN keeps the run
};

enum class QuitAnswer { None, Quit, Stay };

// One key press (a game key code) while the question shows.
QuitAnswer QuitQuestionKey(QuitQuestion& question, int code);

// The question and its answers in the language in force.
const char* QuitQuestionText();
const char* QuitAnswerText(bool yes);

// Draws the question in a panel over the dimmed picture, in the menu's
// fonts (font for the question and answers, small for the hint).
void DrawQuitQuestion(Framebuffer& picture, const QuitQuestion& question, int font, int small);
