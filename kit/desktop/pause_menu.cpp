/*
 * Runs the pause menu: the main list, the three pages it opens and the notice that asks for a
 * click on the window. PauseMenuKey hands each key to the page shown and works the main list
 * itself only when no other page is open, while DrawPauseMenu picks what to draw in the same way.
 * Settings are changed in menu.settings alone; Changed, Resume or Quit tells the caller what to
 * carry out. The list of items and the two fonts are shared by the whole program, not held in the
 * menu.
 */
#include "kit/desktop/pause_menu.h"

#include <cstdio>

#include "kit/draw/font.h"
#include "kit/kit.h"
#include "kit/desktop/how_to_play.h"
#include "kit/desktop/language.h"
#include "kit/desktop/menu_style.h"

namespace {

constexpr int kItemCount = int(PauseItem::Count);
// The window's own list: every item up to Quit, in the order of the enum.
constexpr int kWindowItemCount = int(PauseItem::Quit) + 1;

struct ListedItems {
    const PauseItem* items = nullptr;  // null: the window's list
    int count = kWindowItemCount;
    void (*run)(PauseItem) = nullptr;
} g_listed;
constexpr int kScaleCount = kMaxWindowScale + 1;  // fit, 1x .. 4x

struct Texts {
    // Indexed by PauseItem, so a new item needs its label at the same place in both tables.
    const char* items[kItemCount];
    const char* title;
    const char* on;
    const char* off;
    const char* fit;
    const char* language;
    const char* hint;
    const char* heldTitle;
    const char* heldHint;
};
constexpr Texts kJapanese = {
    {"再開", "音量", "消音", "音楽", "ウィンドウの大きさ", "全画面", "整数倍で拡大", "操作の設定", "遊び方", "自己ベストと競う",
     "点滅を抑える", "言語", "終了", "記録を書き出す", "記録を読み込む"},
    "一時停止",
    "オン",
    "オフ",
    "合わせる",
    "日本語",
    "↑↓ 選ぶ　←→ 変える　RETURN 決定　ESC 再開",
    "一時停止中",
    "ウィンドウを選ぶと続きます",
};
constexpr Texts kEnglish = {
    {"Resume", "Volume", "Mute", "Music", "Window size", "Fullscreen", "Integer scaling", "Controls", "How to play",
     "Race your best", "Reduce flashing", "Language", "Quit", "Export records", "Import records"},
    "Paused",
    "On",
    "Off",
    "Fit",
    "English",
    "Up/Down: choose   Left/Right: change   RETURN: select   ESC: resume",
    "Paused",
    "Click the window to continue",
};

const Texts& Current() { return KitLanguage() == Language::English ? kEnglish : kJapanese; }

// Left (-1) or right (+1) on a value; true when it changed.
bool Step(PlayerSettings& s, PauseItem item, int direction) {
    switch (item) {
        case PauseItem::Volume: {
            int v = s.volumePercent + direction * kVolumeStep;
            // Volume stops at its ends where the window scale wraps. A step that is clamped back
            // to the old value is no change: Left at 0 returns false.
            v = v < 0 ? 0 : v > kMaxVolume ? kMaxVolume : v;
            if (v == s.volumePercent) return false;
            s.volumePercent = v;
            return true;
        }
        case PauseItem::Mute: s.muted = !s.muted; return true;
        case PauseItem::Music: s.music = !s.music; return true;
        // Scale 0 means fit, so the values wrap round kScaleCount: with a top scale of 4, Left
        // from 0 gives (0 - 1 + 5) % 5 = 4 and Right from 4 gives 0.
        case PauseItem::WindowScale: s.windowScale = (s.windowScale + direction + kScaleCount) % kScaleCount; return true;
        case PauseItem::Fullscreen: s.fullscreen = !s.fullscreen; return true;
        case PauseItem::WholeNumber: s.wholeNumberScaling = !s.wholeNumberScaling; return true;
        case PauseItem::RaceYourBest: s.raceYourBest = !s.raceYourBest; return true;
        case PauseItem::ReduceFlashing: s.reduceFlashing = !s.reduceFlashing; return true;
        case PauseItem::Language:
            s.language = s.language == Language::English ? Language::Japanese : Language::English;
            return true;
        // Items that open a page or act have no value to step, so Left and Right do nothing on
        // them.
        default: return false;
    }
}

// Layout of the menu panel.
constexpr int kFontSize = 20;
constexpr int kPanelWidth = 540;
constexpr int kLineHeight = 30;
constexpr int kPanelPadding = kMenuPadding;
constexpr int kValueColumn = 330;
constexpr uint32_t kTextColour = kMenuTextColour;
constexpr uint32_t kHintColour = kMenuHintColour;

// The menu's fonts, made the first time it is drawn; forgotten with the
// font module's fonts at KitEnd.
struct MenuFonts {
    int large = -1;
    int small = -1;
} g_menuFonts;

int MenuFont(int size) {
    // Any size but kFontSize shares the small slot, and the first one asked for is kept, so the
    // menu can use just two sizes. A font whose index comes back below 0 is asked for again at the
    // next drawing.
    int& font = size == kFontSize ? g_menuFonts.large : g_menuFonts.small;
    if (font < 0) font = FontCreate(kMenuFace, size, 1, FONT_EDGE);
    return font;
}

}  // namespace


void PauseMenuListItems(const PauseItem* items, int count, void (*run)(PauseItem item)) {
    // Only the pointer is kept, so the caller's array has to outlive its use here. Null or a count
    // of 0 or less brings the window's list back, which also keeps the count at 1 or more for the
    // % in PauseMenuKey.
    g_listed = items && count > 0 ? ListedItems{items, count, run} : ListedItems{};
}

int PauseMenuItemCount() { return g_listed.count; }

PauseItem PauseMenuItemAt(int index) {
    // Count stands for no item: it has an empty label and Step leaves the settings alone, so an
    // index out of range shows and changes nothing.
    if (index < 0 || index >= g_listed.count) return PauseItem::Count;
    return g_listed.items ? g_listed.items[index] : PauseItem(index);
}

PauseAction PauseMenuKey(PauseMenu& menu, int code) {
    if (menu.page == PausePage::Controls) {
        const ControlsAction a = ControlsPageKey(menu.controls, menu.settings.bindings, code);
        // Esc comes back as Back only when the page is not waiting; otherwise it just ends the
        // wait and the page stays.
        if (a == ControlsAction::Back) menu.page = PausePage::Main;
        return a == ControlsAction::Changed ? PauseAction::Changed : PauseAction::None;
    }
    if (menu.page == PausePage::HowToPlay) {
        if (code != KEY_RETURN && code != KEY_ESCAPE) return PauseAction::None;
        menu.page = PausePage::Main;
        // Opened from the menu, the page closes to the main list; shown at the start, it closes to
        // the game. The flag is cleared so that later openings return to the list.
        if (!menu.howToPlayAtStart) return PauseAction::None;
        menu.howToPlayAtStart = false;
        return PauseAction::Resume;
    }
    if (menu.page == PausePage::QuitQuestion) {
        const QuitAnswer a = QuitQuestionKey(menu.quit, code);
        if (a == QuitAnswer::Quit) return PauseAction::Quit;
        if (a == QuitAnswer::None) return PauseAction::None;
        menu.page = PausePage::Main;
        // An answer other than Quit or None dismisses the question. If it was asked over the game,
        // play resumes instead of the main list showing.
        if (!menu.askedByClose) return PauseAction::None;
        menu.askedByClose = false;
        return PauseAction::Resume;
    }
    const PauseItem item = PauseMenuItemAt(menu.selected);
    const int count = PauseMenuItemCount();
    switch (code) {
        case KEY_UP: menu.selected = (menu.selected + count - 1) % count; return PauseAction::None;
        case KEY_DOWN: menu.selected = (menu.selected + 1) % count; return PauseAction::None;
        case KEY_LEFT:
        case KEY_RIGHT:
            return Step(menu.settings, item, code == KEY_LEFT ? -1 : 1) ? PauseAction::Changed : PauseAction::None;
        case KEY_RETURN:
            if (item == PauseItem::Resume) return PauseAction::Resume;
            if (item == PauseItem::Quit) {
                // Only a run at stake brings up the question; otherwise Quit goes out at once.
                if (!menu.runAtStake) return PauseAction::Quit;
                PauseMenuAskToQuit(menu, false);
                return PauseAction::None;
            }
            if (item == PauseItem::Controls) {
                menu.page = PausePage::Controls;
                // A fresh page starts at the first slot with no wait and no old note.
                menu.controls = ControlsPage{};
                return PauseAction::None;
            }
            if (item == PauseItem::HowToPlay) {
                menu.page = PausePage::HowToPlay;
                return PauseAction::None;
            }
            if (item == PauseItem::ExportRecords || item == PauseItem::ImportRecords) {
                // The handler may be null, as it is with the window's own list.
                if (g_listed.run) g_listed.run(item);
                return PauseAction::None;
            }
            // RETURN acts as Right on a value, so it turns a switch over and raises the volume.
            return Step(menu.settings, item, 1) ? PauseAction::Changed : PauseAction::None;
        case KEY_ESCAPE: return PauseAction::Resume;
        default: return PauseAction::None;
    }
}

void PauseMenuAskToQuit(PauseMenu& menu, bool overTheGame) {
    // The question can be raised while the menu is closed, so it opens the menu itself.
    menu.open = true;
    menu.page = PausePage::QuitQuestion;
    menu.quit = QuitQuestion{};
    menu.askedByClose = overTheGame;
}

bool PauseMenuAsksToQuit(const PauseMenu& menu) { return menu.open && menu.page == PausePage::QuitQuestion; }

bool PauseMenuWaitsForInput(const PauseMenu& menu) {
    return menu.open && menu.page == PausePage::Controls && menu.controls.waiting;
}

PauseAction PauseMenuCaptured(PauseMenu& menu, int scancode, int padInput) {
    if (!PauseMenuWaitsForInput(menu)) return PauseAction::None;
    return ControlsPageCaptured(menu.controls, menu.settings.bindings, scancode, padInput) == ControlsAction::Changed
               ? PauseAction::Changed
               : PauseAction::None;
}

const char* PauseItemLabel(PauseItem item) {
    const int i = int(item);
    return i >= 0 && i < kItemCount ? Current().items[i] : "";
}

void PauseItemValue(const PauseMenu& menu, PauseItem item, char* out, int size) {
    const Texts& t = Current();
    const PlayerSettings& s = menu.settings;
    const char* text = "";
    switch (item) {
        case PauseItem::Volume: std::snprintf(out, size_t(size), "%d %%", s.volumePercent); return;
        case PauseItem::WindowScale:
            if (s.windowScale >= 1) {
                std::snprintf(out, size_t(size), "%dx", s.windowScale);
                return;
            }
            text = t.fit;
            break;
        case PauseItem::Mute: text = s.muted ? t.on : t.off; break;
        case PauseItem::Music: text = s.music ? t.on : t.off; break;
        case PauseItem::Fullscreen: text = s.fullscreen ? t.on : t.off; break;
        case PauseItem::WholeNumber: text = s.wholeNumberScaling ? t.on : t.off; break;
        case PauseItem::RaceYourBest: text = s.raceYourBest ? t.on : t.off; break;
        case PauseItem::ReduceFlashing: text = s.reduceFlashing ? t.on : t.off; break;
        // Each language is named in its own words, from the setting in the menu rather than from
        // the language in force, which changes only when LanguageSet is called.
        case PauseItem::Language: text = s.language == Language::English ? kEnglish.language : kJapanese.language; break;
        default: break;
    }
    std::snprintf(out, size_t(size), "%s", text);
}

void DrawPauseMenu(Framebuffer& picture, void* context) {
    const PauseMenu& menu = *static_cast<const PauseMenu*>(context);
    const Texts& t = Current();
    const int font = MenuFont(kFontSize);
    const int small = MenuFont(kFontSize * 3 / 4);
    if (menu.page == PausePage::Controls) return DrawControlsPage(picture, menu.controls, menu.settings.bindings, font, small);
    if (menu.page == PausePage::HowToPlay) return DrawHowToPlay(picture, menu.settings.bindings, font, small);
    if (menu.page == PausePage::QuitQuestion) return DrawQuitQuestion(picture, menu.quit, font, small);
    MenuDim(picture);
    const int count = PauseMenuItemCount();
    // Two lines on top of the items make room for the title, which takes one and a half, and the
    // hint: 13 items give 40 + 30 * 15 = 490.
    const int height = kPanelPadding * 2 + kLineHeight * (count + 2);
    const int left = (Framebuffer::kWidth - kPanelWidth) / 2;
    const int top = (Framebuffer::kHeight - height) / 2;
    MenuPanel(picture, left, top, kPanelWidth, height);
    const BlendState plain{};
    int y = top + kPanelPadding;
    FontDrawText(picture, plain, font, left + kPanelPadding, y, kTextColour, t.title);
    y += kLineHeight * 3 / 2;
    char value[32];
    for (int i = 0; i < count; ++i, y += kLineHeight) {
        const PauseItem item = PauseMenuItemAt(i);
        const uint32_t colour = MenuChoice(picture, font, left + kPanelPadding, left + kPanelPadding * 2, y,
                                           i == menu.selected, PauseItemLabel(item));
        PauseItemValue(menu, item, value, sizeof value);
        FontDrawText(picture, plain, font, left + kValueColumn, y, colour, value);
    }
    FontDrawText(picture, plain, small, left + kPanelPadding, y + kLineHeight / 4, kHintColour, t.hint);
}

void DrawInactiveNotice(Framebuffer& picture, void*) {
    const Texts& t = Current();
    MenuDim(picture);
    const BlendState plain{};
    const int y = Framebuffer::kHeight / 2 - kLineHeight;
    FontDrawText(picture, plain, MenuFont(kFontSize), kPanelPadding * 2, y, kTextColour, t.heldTitle);
    FontDrawText(picture, plain, MenuFont(kFontSize * 3 / 4), kPanelPadding * 2, y + kLineHeight, kHintColour,
                 t.heldHint);
}

// Back to -1, so the next drawing makes new fonts instead of using indices the font module has
// forgotten.
void PauseMenuForgetFonts() { g_menuFonts = MenuFonts{}; }
