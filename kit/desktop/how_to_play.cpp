/*
 * Builds the help page's text and draws it, from one table of lines for each language.
 * HowToPlayLine takes a line from the table in force, drops its heading mark and swaps each {NAME}
 * for the input bound to that key, in square brackets; DrawHowToPlay calls it for every line at
 * each drawing, so a rebinding shows the next time. No state is kept between calls.
 */
#include "kit/desktop/how_to_play.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kit/desktop/controls_page.h"
#include "kit/desktop/language.h"
#include "kit/desktop/menu_style.h"
#include "kit/draw/font.h"

namespace {

// {NAME} stands for the first input bound to that game key. A line starting
// with '#' is a heading.
constexpr const char* kJapanese[] = {
    "#遊び方",
    "できるだけ遠くまで飛んでください。飛んだ距離が得点です。",
    "レーザー弾は追いかけてきます。当たると損傷を受け、減速します。",
    "MD は一回の飛行で耐えられる被弾数 (100、30、10、1) です。",
    "操作しないで飛ぶと、または同じ矢印を押し続けると、",
    "30 秒間速度が制限されます。",
    "#キー",
    "タイトル・結果: {RETURN} 次へ",
    "モード選択: {UP}{DOWN} モード  {LEFT}{RIGHT} MD  {SPACE} グラフ",
    "飛行中: {LEFT}{RIGHT} 旋回  {UP}{DOWN} 前後  {R} やり直し  {M} モード選択へ",
    "グラフ: {LEFT}{RIGHT} 選ぶ  ホイール 拡大縮小  {BACK} 戻る",
    "どこでも: {LCONTROL} 撮影  ESC 一時停止メニュー",
    "キーの変更は一時停止メニューの「操作の設定」で。",
    "#RETURN か ESC で閉じる",
};
constexpr const char* kEnglish[] = {
    "#How to play",
    "Fly up the course as far as you can: the distance is your score.",
    "Laser balls home in on you; each hit costs damage and speed.",
    "MD is the number of hits a run can take (100, 30, 10 or 1).",
    "Flying without steering, or holding one arrow key,",
    "limits your speed for 30 seconds.",
    "#Keys",
    "Title, result: {RETURN} go on",
    "Mode select: {UP}{DOWN} mode  {LEFT}{RIGHT} MD  {SPACE} graph",
    "Flight: {LEFT}{RIGHT} steer  {UP}{DOWN} forward/back  {R} retry  {M} menu",
    "Graph: {LEFT}{RIGHT} choose  wheel zoom  {BACK} back",
    "Anywhere: {LCONTROL} screenshot  ESC pause menu",
    "Change the keys under Controls in the pause menu.",
    "#RETURN or ESC closes this page",
};
// These are arrays of pointers, so equal sizes mean equal numbers of lines, whatever their
// lengths; kLines is taken from one table and used for both.
static_assert(sizeof kJapanese == sizeof kEnglish, "the same lines in both languages");
constexpr int kLines = int(sizeof kJapanese / sizeof kJapanese[0]);

const char* const* Current() { return KitLanguage() == Language::English ? kEnglish : kJapanese; }

constexpr int kPanelWidth = 680;
constexpr int kLine = 24;
constexpr int kHeadingLine = 34;

// The name shown for a game key: its first key, else its first pad input.
std::string KeyName(const Bindings& bindings, int index) {
    char text[64];
    for (int column = 0; column < kControlsColumns; ++column) {
        ControlsSlotText(bindings, index, column, text, sizeof text);
        // The dash is what ControlsSlotText writes for an empty slot. Keyboard columns come first,
        // so a pad input is named only when no key is bound.
        if (std::strcmp(text, "-") != 0) return text;
    }
    return "-";
}

}  // namespace

int HowToPlayLineCount() { return kLines; }

bool HowToPlayHeading(int line) { return line >= 0 && line < kLines && Current()[line][0] == '#'; }

int HowToPlayLineWidth() { return kPanelWidth - 2 * kMenuPadding; }

void HowToPlayLine(int line, const Bindings& bindings, char* out, int size) {
    // A line out of range gives an empty string.
    std::string text = line >= 0 && line < kLines ? Current()[line] : "";
    if (!text.empty() && text[0] == '#') text.erase(0, 1);
    // With RETURN's first key labelled Enter, "{RETURN} go on" becomes "[Enter] go on". A name for
    // which BindableIndex gives a negative index is removed with its braces, and a brace left open
    // ends the search with the rest unchanged.
    for (size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open)) {
        const size_t close = text.find('}', open);
        if (close == std::string::npos) break;
        const int index = BindableIndex(text.substr(open + 1, close - open - 1).c_str());
        const std::string name = index >= 0 ? "[" + KeyName(bindings, index) + "]" : "";
        text.replace(open, close - open + 1, name);
        // Going on behind the inserted name keeps a brace in a key's label from being read as
        // another placeholder.
        open += name.size();
    }
    std::snprintf(out, size_t(size), "%s", text.c_str());
}

void DrawHowToPlay(Framebuffer& picture, const Bindings& bindings, int font, int small) {
    MenuDim(picture);
    // The padding above and below plus the lines: 3 headings and 11 plain lines make 40 + 102 +
    // 264 = 406.
    int height = 2 * kMenuPadding;
    for (int i = 0; i < kLines; ++i) height += HowToPlayHeading(i) ? kHeadingLine : kLine;
    const int left = (Framebuffer::kWidth - kPanelWidth) / 2;
    const int top = (Framebuffer::kHeight - height) / 2;
    MenuPanel(picture, left, top, kPanelWidth, height);
    const BlendState plain{};
    int y = top + kMenuPadding;
    char text[256];
    for (int i = 0; i < kLines; ++i) {
        HowToPlayLine(i, bindings, text, sizeof text);
        const bool heading = HowToPlayHeading(i);
        FontDrawText(picture, plain, heading ? font : small, left + kMenuPadding, y,
                     heading ? kMenuSelectedColour : kMenuTextColour, text);
        y += heading ? kHeadingLine : kLine;
    }
}
