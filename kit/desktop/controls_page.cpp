/*
 * Runs the page on which a player rebinds keys, split into a model fed with key codes and captured
 * presses and a drawing step that only reads it. RETURN on a slot sets page.waiting; from then on
 * ControlsPageKey answers to Esc alone, and the next press comes through ControlsPageCaptured,
 * which binds it and ends the wait. Both write straight into the caller's Bindings and return
 * Changed to tell of it. Texts and bindings are looked up anew at each drawing, so a new binding
 * or language shows the next time.
 */
#include "kit/desktop/controls_page.h"

#include <cstdio>

#include "kit/desktop/language.h"
#include "kit/desktop/menu_style.h"
#include "kit/draw/font.h"

namespace {

constexpr int kRows = kBindableCount + 1;

struct Texts {
    const char* keys[kBindableCount];
    const char* title;
    const char* reset;
    const char* keyboard;
    const char* pad;
    const char* hint;
    const char* waiting;
    const char* moved;  // printf: the game key the binding was taken from
};
// In the order of kBindableKeys.
constexpr Texts kJapanese = {
    {"上", "下", "左", "右", "決定 (RETURN)", "戻る (BACK)", "グラフ (SPACE)", "やり直し (R)",
     "モード選択へ (M)", "撮影 (左CTRL)", "撮影 (右CTRL)", "B", "G", "W", "E", "ホイール上", "ホイール下"},
    "操作の設定",
    "初期設定に戻す",
    "キー",
    "パッド",
    "↑↓←→ 選ぶ　RETURN 割り当て　ESC 戻る",
    "キーかボタンを押してください (ESC 取り消し)",
    "「%s」から移しました",
};
constexpr Texts kEnglish = {
    {"Up", "Down", "Left", "Right", "Go on (RETURN)", "Back (BACK)", "Graph (SPACE)", "Retry (R)",
     "Mode select (M)", "Screenshot (left CTRL)", "Screenshot (right CTRL)", "B", "G", "W", "E", "Wheel up",
     "Wheel down"},
    "Controls",
    "Reset to defaults",
    "Keys",
    "Pad",
    "Arrows choose   RETURN bind   ESC back",
    "Press a key or button (ESC cancels)",
    "Taken from \"%s\"",
};

const Texts& Current() { return KitLanguage() == Language::English ? kEnglish : kJapanese; }

// Layout: a panel as tall as the picture allows.
constexpr int kLine = 22;
constexpr int kPanelWidth = 660;
// Offsets from the panel's left edge, keyboard slots first. There must be one for each of
// kControlsColumns: a missing entry would be 0 and draw its slot over the row's label.
constexpr int kColumnX[kControlsColumns] = {250, 355, 460, 560};

}  // namespace

ControlsAction ControlsPageKey(ControlsPage& page, Bindings& bindings, int code) {
    if (page.waiting) {
        // Only Esc reaches the page while it waits: it cancels.
        if (code == KEY_ESCAPE) page.waiting = false;
        return ControlsAction::None;
    }
    switch (code) {
        // Adding kRows - 1 rather than subtracting 1 keeps the left side of % from going negative:
        // from row 0 it gives kRows - 1, the reset line.
        case KEY_UP: page.row = (page.row + kRows - 1) % kRows; break;
        case KEY_DOWN: page.row = (page.row + 1) % kRows; break;
        case KEY_LEFT: page.column = (page.column + kControlsColumns - 1) % kControlsColumns; break;
        case KEY_RIGHT: page.column = (page.column + 1) % kControlsColumns; break;
        case KEY_RETURN:
            page.movedFrom = -1;
            if (page.row == kControlsResetRow) {
                // Defaults already in force are no change, so the caller is not told of one.
                if (bindings == Bindings()) return ControlsAction::None;
                bindings = Bindings();
                return ControlsAction::Changed;
            }
            page.waiting = true;
            break;
        case KEY_ESCAPE: page.movedFrom = -1; return ControlsAction::Back;
        default: break;
    }
    return ControlsAction::None;
}

ControlsAction ControlsPageCaptured(ControlsPage& page, Bindings& bindings, int scancode, int padInput) {
    // Waiting starts only on a game key's row and the arrows do nothing while it lasts; the row
    // test still guards the index against a page set up otherwise.
    if (!page.waiting || page.row >= kBindableCount) return ControlsAction::None;
    page.waiting = false;
    bool bound;
    // A key goes into the keyboard slot chosen (the first when a pad slot
    // is chosen), a button or stick into the pad slot likewise.
    if (scancode >= 0) {
        const int slot = page.column < kKeySlots ? page.column : 0;
        bound = BindScancode(bindings, page.row, slot, scancode, page.movedFrom);
    } else {
        // Columns run on from the keyboard slots to the pad's: with two of each, column 3 is pad
        // slot 1, while a pad press at column 1 falls back to pad slot 0.
        const int slot = page.column >= kKeySlots ? page.column - kKeySlots : 0;
        bound = BindPadInput(bindings, page.row, slot, padInput, page.movedFrom);
    }
    return bound ? ControlsAction::Changed : ControlsAction::None;
}

const char* ControlsKeyLabel(int index) {
    return index >= 0 && index < kBindableCount ? Current().keys[index] : "";
}

// Neither index nor column is checked here: index must be below kBindableCount and column below
// kControlsColumns.
void ControlsSlotText(const Bindings& bindings, int index, int column, char* out, int size) {
    const Binding& b = bindings.of[index];
    const bool key = column < kKeySlots;
    const int value = key ? b.keys[column] : b.pad[column - kKeySlots];
    const InputNames* names = CurrentInputNames();
    const char* text = "-";
    if (value != kUnbound && names) text = key ? names->keyLabel(value) : names->padName(value);
    // Without a table of names the raw number is shown, such as #30, so a bound slot still differs
    // from an empty one.
    if (value != kUnbound && !names) {
        std::snprintf(out, size_t(size), "#%d", value);
        return;
    }
    std::snprintf(out, size_t(size), "%s", text && *text ? text : "?");
}

void DrawControlsPage(Framebuffer& picture, const ControlsPage& page, const Bindings& bindings, int font, int small) {
    const Texts& t = Current();
    MenuDim(picture);
    const int height = Framebuffer::kHeight - kMenuPadding;
    const int left = (Framebuffer::kWidth - kPanelWidth) / 2;
    const int top = kMenuPadding / 2;
    MenuPanel(picture, left, top, kPanelWidth, height);
    const BlendState plain{};
    int y = top + kMenuPadding / 2;
    FontDrawText(picture, plain, font, left + kMenuPadding, y, kMenuTextColour, t.title);
    FontDrawText(picture, plain, small, left + kColumnX[0], y + 4, kMenuHintColour, t.keyboard);
    FontDrawText(picture, plain, small, left + kColumnX[kKeySlots], y + 4, kMenuHintColour, t.pad);
    y += kLine * 3 / 2;
    char text[64];
    for (int row = 0; row < kRows; ++row, y += kLine) {
        const bool chosen = row == page.row;
        const bool reset = row == kControlsResetRow;
        MenuChoice(picture, small, left + kMenuPadding / 2, left + kMenuPadding, y, chosen,
                   reset ? t.reset : ControlsKeyLabel(row));
        // The reset line has no slots, and its index is one past the last game key's, so it must
        // not reach ControlsSlotText.
        if (reset) continue;
        for (int c = 0; c < kControlsColumns; ++c) {
            const bool slot = chosen && c == page.column;
            ControlsSlotText(bindings, row, c, text, sizeof text);
            if (slot && page.waiting) std::snprintf(text, sizeof text, "...");
            FontDrawText(picture, plain, small, left + kColumnX[c], y, slot ? kMenuSelectedColour : kMenuHintColour,
                         text);
        }
    }
    const char* note = page.waiting ? t.waiting : t.hint;
    // The prompt wins over the note while waiting. The row loop is done with text by now, so it
    // can hold the note until it is drawn.
    if (!page.waiting && page.movedFrom >= 0) {
        std::snprintf(text, sizeof text, t.moved, ControlsKeyLabel(page.movedFrom));
        note = text;
    }
    FontDrawText(picture, plain, small, left + kMenuPadding, y + kLine / 4, kMenuHintColour, note);
}
