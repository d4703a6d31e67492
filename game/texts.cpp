#include "game/texts.h"

const char* const kCaptionText[2] = {"TORVEL バージョン情報：1.00", "TORVEL version 1.00"};

const char* const kPrintedTexts[][2] = {
    // Flight HUD, banner, result.
    {"ダメージ：%02d : スピード：%06.2fkm/h 飛行距離：%.2fm DIF：Lv.%.0f",
     "Damage: %02d  Speed: %06.2f km/h  Distance: %.2f m  DIF: Lv.%.0f"},
    {"ROLL PLAY MODE  MD:%d  %d回目", "RollPlay  MD: %d  Run %d"},
    {"ACTION ROLL MODE  MD:%d  %d回目", "ActionRoll  MD: %d  Run %d"},
    {"DIF Lv.%.0f MODE  MD:%d  %d回目", "DIF Lv.%.0f  MD: %d  Run %d"},
    {"最高最終距離：%.2fm", "Best: %.2f m"},
    {"最高最終距離まであと：%.2fm", "%.2f m to your best"},
    {"記録更新中!! +%.2fm", "New best! +%.2f m"},
    {"不動回避戦略と判断されたため速度制限", "Keep moving: speed limited for 30 s"},
    {"解除", "Free"},
    {"最終飛行距離：%.2fm", "Distance: %.2f m"},
    // The game's own English, said plainly.
    {"<IMMOVABLE EVASION STRATEGY>", "<KEEP MOVING>"},
    {"HIGH LAST DISTANCE : %.2fm", "Best: %.2f m"},
    {"Enter To Return", "Enter: back"},
    {"NONE GRAPH", "No runs yet"},
    // Mode select.
    {"最高記録：%04d/%02d/%02d %02d:%02d:%02d %d回目 　%d回プレイ",
     "Best: %04d-%02d-%02d %02d:%02d:%02d, run %d of %d"},
    {"RollPlay MD:%d : 最高:%.2fm", "RollPlay  MD: %d  Best: %.2f m"},
    {"ActionRoll MD:%d : 最高:%.2fm", "ActionRoll  MD: %d  Best: %.2f m"},
    {"DIF Lv.%d MD:%d : 最高:%.2fm", "DIF Lv.%d  MD: %d  Best: %.2f m"},
    {"合計最高距離/全合計距離 : %.2fm/%.2fm %04d/%02d/%02d %02d:%02d:%02d",
     "Bests/all runs: %.2f m / %.2f m  %04d-%02d-%02d %02d:%02d:%02d"},
    {"↑↓・・・モード変更 ←→・・・MD変更 Enterキー・・・プレイ Space・・・グラフ",
     "Up/Down: mode   Left/Right: MD (hits allowed)   Enter: play   Space: graph"},
    // Distance graph.
    {"%lld回目", "Run %lld"},
    {"最高飛行距離:%.2fm", "Best run: %.2f m"},
    {"最終飛行距離:%.2fm", "Distance: %.2f m"},
    {"リタイア", "Retired"},
    {"最高距離 : %.2fm DIFLv.%dMODE MD:%d %04d/%02d/%02d %02d:%02d:%02d 幅:%.0f",
     "Best: %.2f m  DIF Lv.%d  MD: %d  %04d-%02d-%02d %02d:%02d:%02d  Width: %.0f"},
    {"最高距離 : %.2fm ACTIONROLLMODE MD:%d %04d/%02d/%02d %02d:%02d:%02d 幅:%.0f",
     "Best: %.2f m  ActionRoll  MD: %d  %04d-%02d-%02d %02d:%02d:%02d  Width: %.0f"},
    {"最高距離 : %.2fm ROLLPLAYMODE MD:%d %04d/%02d/%02d %02d:%02d:%02d 幅:%.0f",
     "Best: %.2f m  RollPlay  MD: %d  %04d-%02d-%02d %02d:%02d:%02d  Width: %.0f"},
    {"←→・・・回数変更 マウスホイール:グラフ幅変更 BackSpaceキー・・・戻る",
     "Left/Right: choose run   Mouse wheel: graph width   Backspace: back"},
    // Replays and the ghost, window only.
    {"Tab・・・リプレイ", "Tab: replay"},
    {"まだリプレイがありません", "No replay yet"},
    {"リプレイを読めません", "Replay unreadable"},
    {"リプレイ ― %.2fm ― %04d/%02d/%02d %02d:%02d  %s", "Replay — %.2f m — %04d/%02d/%02d %02d:%02d  %s"},
    {"Space・・・一時停止 ←→・・・速度 R・・・最初から BackSpace・・・戻る",
     "Space: pause    Left/Right: speed    R: restart    Backspace: leave"},
};
const size_t kPrintedTextCount = sizeof kPrintedTexts / sizeof kPrintedTexts[0];

// The Japanese stand-ins' line is one em; Open Sans's is 1.36 em, so its
// line is scaled to make its em, and so its letters, as tall as theirs.
// Comfortaa's capitals are tall enough at its own line. "consolas" and
// "Impact" already stand in with Latin faces.
const EnglishFace kEnglishFaces[] = {
    {"Meiryo UI", "Open Sans", 1.36},
    {"AR P丸ゴシック体M", "Comfortaa", 1.0},
    {"", "Open Sans", 1.36},
};
const size_t kEnglishFaceCount = sizeof kEnglishFaces / sizeof kEnglishFaces[0];
