// Pieces the mode select and distance graph screens share: the header and
// footer bars and their colours.
#pragma once

#include "game/game.h"

constexpr double kHeaderHeight = 50;
constexpr double kFooterHeight = 32;
constexpr int kBarGrey = 100;    // header bar and unselected lines
constexpr int kFooterGrey = 50;  // footer fill

// The header bar with its title, drawn additively at strength 255 x level.
inline void DrawHeaderBar(const Game& g, double level, const char* title, double titleX) {
    const double W = g.shell.screenWidth;
    const unsigned grey = MakeColor(kBarGrey, kBarGrey, kBarGrey);
    SetBlendMode(BLEND_ADD, Trunc(255 * level));
    DrawRect(0, 0, Trunc(W), Trunc(kHeaderHeight), grey, 1);
    DrawRect(5, 5, Trunc(W - 5), Trunc(kHeaderHeight - 5), grey, 0);
    PrintTextWithFont(Trunc(titleX), 10, MakeColor(255, 255, 255), g.shell.Font[7], "%s", title);
}

// The translucent footer bar with its help line.
inline void DrawFooterBar(const Game& g, double level, const char* help, double helpX) {
    const double W = g.shell.screenWidth, H = g.shell.screenHeight;
    const unsigned white = MakeColor(255, 255, 255);
    SetBlendMode(BLEND_ALPHA, Trunc(100 * level));
    DrawRect(0, Trunc(H), Trunc(W), Trunc(H - kFooterHeight), MakeColor(kFooterGrey, kFooterGrey, kFooterGrey), 1);
    DrawRect(5, Trunc(H - 5), Trunc(W - 5), Trunc(H - 27), white, 0);
    SetBlendMode(BLEND_ALPHA, Trunc(255 * level));
    PrintTextWithFont(Trunc(helpX), Trunc(H - 25), white, g.shell.Font[8], "%s", help);
}
