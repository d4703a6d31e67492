/*
 * Holds a yes/no choice until the player settles whether a run may be lost. The chosen answer is
 * the only state and belongs to the caller: the key handler flips it or turns it into Quit or
 * Stay, and drawing reads it to mark one answer. Nothing here quits or closes the question; the
 * caller acts on the result. The texts are picked through KitLanguage() at each call, so no
 * language is kept here.
 */
#include "kit/desktop/quit_question.h"

#include "kit/desktop/language.h"
#include "kit/desktop/menu_style.h"
#include "kit/draw/font.h"
#include "kit/kit.h"

namespace {

struct Texts {
    const char* question;
    const char* yes;
    const char* no;
    const char* hint;
};
constexpr Texts kJapanese = {"この飛行を捨てて終了しますか?", "はい", "いいえ", "←→ 選ぶ　RETURN 決定　ESC いいえ"};
constexpr Texts kEnglish = {"Quit and lose this run?", "Yes", "No", "Left/Right: choose   RETURN: answer   ESC: no"};

const Texts& Current() { return KitLanguage() == Language::English ? kEnglish : kJapanese; }

constexpr int kPanelWidth = 460;
constexpr int kLineHeight = 30;
constexpr int kAnswerWidth = 140;

}  // namespace

QuitAnswer QuitQuestionKey(QuitQuestion& q, int code) {
    switch (code) {
        case KEY_LEFT:
        case KEY_RIGHT:
        case KEY_UP:
        // With two answers any arrow simply flips the choice, so pressing one twice comes back to
        // the same answer.
        case KEY_DOWN: q.yes = !q.yes; return QuitAnswer::None;
        case KEY_RETURN: return q.yes ? QuitAnswer::Quit : QuitAnswer::Stay;
        case KEY_ESCAPE:
        case KEY_BACK: return QuitAnswer::Stay;
        default: return QuitAnswer::None;
    }
}

const char* QuitQuestionText() { return Current().question; }

const char* QuitAnswerText(bool yes) { return yes ? Current().yes : Current().no; }

void DrawQuitQuestion(Framebuffer& picture, const QuitQuestion& q, int font, int small) {
    const Texts& t = Current();
    MenuDim(picture);
    const int height = kMenuPadding * 2 + kLineHeight * 3;
    const int left = (Framebuffer::kWidth - kPanelWidth) / 2;
    const int top = (Framebuffer::kHeight - height) / 2;
    MenuPanel(picture, left, top, kPanelWidth, height);
    const BlendState plain{};
    int y = top + kMenuPadding;
    FontDrawText(picture, plain, font, left + kMenuPadding, y, kMenuTextColour, t.question);
    y += kLineHeight * 5 / 4;
    // Yes on the left, as the arrows read it.
    for (int i = 0; i < 2; ++i) {
        const bool yes = i == 0;
        // i 0 is Yes and i 1 is No: with q.yes false the first compares true with false, so only
        // No is marked.
        const bool chosen = yes == q.yes;
        const int x = left + kMenuPadding * 2 + i * kAnswerWidth;
        MenuChoice(picture, font, x - kMenuPadding, x, y, chosen, yes ? t.yes : t.no);
    }
    FontDrawText(picture, plain, small, left + kMenuPadding, y + kLineHeight * 5 / 4, kMenuHintColour, t.hint);
}
