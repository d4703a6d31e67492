// The pause menu over the held frame: resume, the player's settings, quit.
// The model is plain state worked by the game's keys, so tests drive it
// without a window; it is drawn into a window-only overlay layer.
#pragma once

#include "kit/desktop/controls_page.h"
#include "kit/desktop/player_settings.h"
#include "kit/desktop/quit_question.h"
#include "kit/draw/raster.h"

enum class PauseItem {
    Resume, Volume, Mute, Music, WindowScale, Fullscreen, WholeNumber, Controls, HowToPlay, RaceYourBest, ReduceFlashing,
    Language, Quit, ExportRecords, ImportRecords, Count
};

enum class PauseAction { None, Changed, Resume, Quit };

// The menu's list, or one of its pages.
enum class PausePage { Main, Controls, HowToPlay, QuitQuestion };

struct PauseMenu {
    bool open = false;
    int selected = 0;
    PlayerSettings settings;
    PausePage page = PausePage::Main;
    ControlsPage controls;
    // How to play shown at the first start: closing it resumes the game.
    bool howToPlayAtStart = false;
    // A run would be lost by quitting: Quit asks first.
    bool runAtStake = false;
    QuitQuestion quit;
    // The question came from a close request over the game: "No" resumes
    // it rather than going back to the menu's list.
    bool askedByClose = false;
};

// Shows the quit question (a close request during a run); the menu is open
// from then on.
void PauseMenuAskToQuit(PauseMenu& menu, bool overTheGame);
bool PauseMenuAsksToQuit(const PauseMenu& menu);

// The items the menu lists, in order: by default the window's (Resume to
// Quit); a page lists its own (no Quit, the records' export and import),
// and run is called with the item chosen among those the menu does not
// work itself. Selected counts in the listed items.
void PauseMenuListItems(const PauseItem* items, int count, void (*run)(PauseItem item));
int PauseMenuItemCount();
PauseItem PauseMenuItemAt(int index);

// One key press (a game key code) in the open menu. Changed: settings holds
// the player's new settings.
PauseAction PauseMenuKey(PauseMenu& menu, int code);
// Whether the controls page waits for a key or button, and what came:
// a scancode or a pad input (the other -1). Changed: settings holds the
// new bindings.
bool PauseMenuWaitsForInput(const PauseMenu& menu);
PauseAction PauseMenuCaptured(PauseMenu& menu, int scancode, int padInput);

// The texts in the current language (KitLanguage()).
const char* PauseItemLabel(PauseItem item);
// The item's value as shown ("70 %", "On", "2x"); "" for items without one.
void PauseItemValue(const PauseMenu& menu, PauseItem item, char* out, int size);

// Layers for kit/core/overlay.h: the menu, and the notice of a window held
// because it is inactive. context: the PauseMenu.
void DrawPauseMenu(Framebuffer& picture, void* context);
void DrawInactiveNotice(Framebuffer& picture, void* context);
// At KitEnd, when the font module forgets its fonts.
void PauseMenuForgetFonts();
