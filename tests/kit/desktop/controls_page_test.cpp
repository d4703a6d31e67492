// The pause menu's controls page, through the menu's model: rebinding by
// key presses (with the key taken from where it was bound), Esc cancelling
// a wait and never being bound, pad inputs into the pad slots, and reset.
#include <gtest/gtest.h>

#include "kit/desktop/pause_menu.h"

namespace {

// Scancodes as the window numbers them.
constexpr int kScanA = 4, kScanSpace = 44, kScanLeft = 80;

int Index(const char* name) { return BindableIndex(name); }

// The menu open on its controls page with the cursor on a game key.
PauseMenu OnControls(const char* key) {
    PauseMenu m;
    m.open = true;
    m.selected = int(PauseItem::Controls);
    EXPECT_EQ(PauseMenuKey(m, KEY_RETURN), PauseAction::None);
    EXPECT_EQ(m.page, PausePage::Controls);
    for (int i = 0; i < Index(key); ++i) PauseMenuKey(m, KEY_DOWN);
    return m;
}

}  // namespace

TEST(ControlsPage, ReturnThenAKeyBindsItAndTakesItFromWhereItWas) {
    PauseMenu m = OnControls("LEFT");
    EXPECT_FALSE(PauseMenuWaitsForInput(m));
    EXPECT_EQ(PauseMenuKey(m, KEY_RETURN), PauseAction::None);
    EXPECT_TRUE(PauseMenuWaitsForInput(m));
    EXPECT_EQ(PauseMenuCaptured(m, kScanA, -1), PauseAction::Changed);
    EXPECT_FALSE(PauseMenuWaitsForInput(m));
    EXPECT_EQ(CodeForScancode(m.settings.bindings, kScanA), KEY_LEFT);
    EXPECT_EQ(CodeForScancode(m.settings.bindings, kScanLeft), -1);  // the first slot was the arrow's
    EXPECT_EQ(m.controls.movedFrom, -1);

    // The second slot, with a key SPACE holds: moved, with a note.
    PauseMenuKey(m, KEY_RIGHT);
    PauseMenuKey(m, KEY_RETURN);
    EXPECT_EQ(PauseMenuCaptured(m, kScanSpace, -1), PauseAction::Changed);
    EXPECT_EQ(m.settings.bindings.of[Index("LEFT")].keys[0], kScanA);
    EXPECT_EQ(m.settings.bindings.of[Index("LEFT")].keys[1], kScanSpace);
    EXPECT_EQ(m.controls.movedFrom, Index("SPACE"));
    EXPECT_EQ(CodeForScancode(m.settings.bindings, kScanSpace), KEY_LEFT);
    // Nothing captured when the page does not wait.
    EXPECT_EQ(PauseMenuCaptured(m, kScanLeft, -1), PauseAction::None);
}

TEST(ControlsPage, EscCancelsAWaitGoesBackAndIsNeverBound) {
    PauseMenu m = OnControls("M");
    const Bindings before = m.settings.bindings;
    PauseMenuKey(m, KEY_RETURN);
    EXPECT_EQ(PauseMenuKey(m, KEY_ESCAPE), PauseAction::None);  // cancels the wait only
    EXPECT_FALSE(PauseMenuWaitsForInput(m));
    EXPECT_EQ(m.page, PausePage::Controls);
    // Esc and Start, should they arrive, bind nothing.
    PauseMenuKey(m, KEY_RETURN);
    EXPECT_EQ(PauseMenuCaptured(m, kEscapeScancode, -1), PauseAction::None);
    PauseMenuKey(m, KEY_RETURN);
    EXPECT_EQ(PauseMenuCaptured(m, -1, PadButton(kStartButton)), PauseAction::None);
    EXPECT_TRUE(m.settings.bindings == before);
    EXPECT_EQ(CodeForScancode(m.settings.bindings, kEscapeScancode), KEY_ESCAPE);
    // Esc on the page goes back to the list, and from there resumes.
    EXPECT_EQ(PauseMenuKey(m, KEY_ESCAPE), PauseAction::None);
    EXPECT_EQ(m.page, PausePage::Main);
    EXPECT_EQ(PauseMenuKey(m, KEY_ESCAPE), PauseAction::Resume);
}

TEST(ControlsPage, PadInputsGoToThePadSlotsAndResetPutsTheDefaultsBack) {
    PauseMenu m = OnControls("R");
    for (int c = 0; c < kKeySlots; ++c) PauseMenuKey(m, KEY_RIGHT);  // the first pad slot
    PauseMenuKey(m, KEY_RETURN);
    const int trigger = PadAxis(5, true);
    EXPECT_EQ(PauseMenuCaptured(m, -1, trigger), PauseAction::Changed);
    EXPECT_EQ(CodeForPadInput(m.settings.bindings, trigger), KEY_R);
    EXPECT_EQ(m.settings.bindings.of[Index("R")].keys[0], 21) << "its keys stay";

    for (int i = Index("R"); i < kControlsResetRow; ++i) PauseMenuKey(m, KEY_DOWN);
    EXPECT_EQ(PauseMenuKey(m, KEY_RETURN), PauseAction::Changed);
    EXPECT_TRUE(m.settings.bindings == Bindings());
    EXPECT_EQ(PauseMenuKey(m, KEY_RETURN), PauseAction::None) << "already the defaults";
}

TEST(ControlsPage, EveryGameKeyHasANameInBothLanguages) {
    for (Language lang : {Language::Japanese, Language::English}) {
        LanguageSet(lang);
        for (int i = 0; i < kBindableCount; ++i) EXPECT_STRNE(ControlsKeyLabel(i), "") << i;
    }
    LanguageSet(Language::Japanese);
}
