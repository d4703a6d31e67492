// The player's bindings from the settings file to the game's keys: [keys]
// and [pad] read with SDL's names, then synthetic SDL events through the
// window's input, asking which game keys are held. Also the lines written
// back, and what a bad line or a key bound twice falls back to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/backends/sdl/sdl_input.h"
#include "kit/backends/sdl/sdl_input_names.h"
#include "kit/backends/key_script.h"
#include "shell/settings_file.h"

namespace {

// Feeds hand-made SDL events to an SdlInput and reads back the held game keys as text, so no
// window, keyboard or controller is needed. Settings text goes through Read to become
// PlayerSettings; HeldBy then gives the bindings to a new SdlInput, sends it one event and returns
// what Held reports. The later tests drive one SdlInput through several events, because there the
// order of pressing, rebinding and releasing is what matters.
SDL_Event Key(SDL_Scancode scancode, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = scancode;
    return e;
}

SDL_Event Button(SDL_GameControllerButton button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = 7;
    e.cbutton.button = Uint8(button);
    return e;
}

// The value must fit a signed 16-bit number. The tests use 30000 and -30000, close to full
// deflection; on a stick's vertical axis negative is up, which is why -lefty belongs to UP.
SDL_Event Axis(SDL_GameControllerAxis axis, int value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = 7;
    e.caxis.axis = Uint8(axis);
    e.caxis.value = Sint16(value);
    return e;
}

// The game keys held, by their keys-file names ("LEFT RETURN").
std::string Held(const SdlInput& in) {
    // Names come out in the order of kScriptKeys, not in the order of pressing. ESC is asked for
    // separately and comes last.
    std::string s;
    for (int i = 0; i < kScriptKeyCount; ++i)
        if (in.keyDown(kScriptKeys[i].code)) s += (s.empty() ? "" : " ") + std::string(kScriptKeys[i].name);
    if (in.keyDown(KEY_ESCAPE)) s += s.empty() ? "ESC" : " ESC";
    return s;
}

// A bad binding line is no parse failure: the call still returns true and the complaint goes into
// the note. The SDL names are passed so that the binding sections can be understood.
PlayerSettings Read(const std::string& text, std::string& note) {
    PlayerSettings s;
    EXPECT_TRUE(ParseSettings(text.data(), text.size(), s, note, &SdlInputNames()));
    return s;
}

// Each event pressed alone in a fresh input with the settings' bindings.
std::string HeldBy(const PlayerSettings& s, const SDL_Event& press) {
    SdlInput in;
    in.setBindings(s.bindings);
    in.handle(press);
    return Held(in);
}

}  // namespace

TEST(Bindings, PhysicalKeysHoldTheGameKeysTheSettingsBindThemTo) {
    // The expected text covers all held keys, so "" means the event must press nothing.
    struct Press {
        SDL_Event event;
        const char* held;
    };
    struct Case {
        const char* name;
        const char* file;
        std::vector<Press> presses;
        bool noted;
    };
    // Conflicts are judged on the file as a whole, not line by line: RETURN may take Space because
    // a later line moves SPACE to X, and LEFT and RIGHT may swap. With LEFT = Space alone, SPACE
    // still holds that key by default, so LEFT goes back to its defaults. A list that is too long
    // is dropped entirely, so 1 does not press B.
    const Case cases[] = {
        {"defaults",
         "",
         {{Key(SDL_SCANCODE_LEFT, true), "LEFT"},
          {Key(SDL_SCANCODE_KP_ENTER, true), "RETURN"},
          {Key(SDL_SCANCODE_A, true), ""},
          {Key(SDL_SCANCODE_ESCAPE, true), "ESC"},
          {Button(SDL_CONTROLLER_BUTTON_X, true), "R"},
          {Axis(SDL_CONTROLLER_AXIS_LEFTY, 30000), "DOWN"}},
         false},
        {"a rebound letter",
         "[keys]\nLEFT = A\n",
         {{Key(SDL_SCANCODE_A, true), "LEFT"}, {Key(SDL_SCANCODE_LEFT, true), ""}},
         false},
        {"two keys for one game key",
         "[keys]\nRETURN = Space, Z\nSPACE = X\n",
         {{Key(SDL_SCANCODE_SPACE, true), "RETURN"},
          {Key(SDL_SCANCODE_Z, true), "RETURN"},
          {Key(SDL_SCANCODE_RETURN, true), ""},
          {Key(SDL_SCANCODE_X, true), "SPACE"}},
         false},
        {"keys swapped",
         "[keys]\nLEFT = Right\nRIGHT = Left\n",
         {{Key(SDL_SCANCODE_LEFT, true), "RIGHT"}, {Key(SDL_SCANCODE_RIGHT, true), "LEFT"}},
         false},
        {"a pad axis",
         "[pad]\nUP = -righty\nR = +righttrigger\n",
         {{Axis(SDL_CONTROLLER_AXIS_RIGHTY, -30000), "UP"},
          {Axis(SDL_CONTROLLER_AXIS_LEFTY, -30000), ""},
          {Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000), "R"},
          {Button(SDL_CONTROLLER_BUTTON_X, true), ""}},
         false},
        {"a key bound twice: the later game key keeps its defaults",
         "[keys]\nLEFT = A\nRIGHT = A\n",
         {{Key(SDL_SCANCODE_A, true), "LEFT"}, {Key(SDL_SCANCODE_RIGHT, true), "RIGHT"}},
         true},
        {"a key another game key holds by default",
         "[keys]\nLEFT = Space\n",
         {{Key(SDL_SCANCODE_SPACE, true), "SPACE"}, {Key(SDL_SCANCODE_LEFT, true), "LEFT"}},
         true},
        {"an unknown name: that game key only keeps its defaults",
         "[keys]\nLEFT = Lefty\nUP = I\n",
         {{Key(SDL_SCANCODE_LEFT, true), "LEFT"},
          {Key(SDL_SCANCODE_I, true), "UP"},
          {Key(SDL_SCANCODE_UP, true), ""}},
         true},
        {"Esc cannot be bound away",
         "[keys]\nM = Escape\n[pad]\nM = start\n",
         {{Key(SDL_SCANCODE_ESCAPE, true), "ESC"},
          {Key(SDL_SCANCODE_M, true), "M"},
          {Button(SDL_CONTROLLER_BUTTON_START, true), "ESC"}},
         true},
        {"more keys than slots",
         "[keys]\nB = 1, 2, 3\n",
         {{Key(SDL_SCANCODE_1, true), ""}, {Key(SDL_SCANCODE_B, true), "B"}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string note;
        const PlayerSettings s = Read(c.file, note);
        EXPECT_EQ(!note.empty(), c.noted) << note;
        // The note stays on one line even when several lines are bad, as in the Escape row with
        // one in each section.
        EXPECT_EQ(note.find('\n'), std::string::npos);
        for (const Press& p : c.presses) EXPECT_EQ(HeldBy(s, p.event), p.held) << int(p.event.key.keysym.scancode);
    }
}

// The key goes down as LEFT and is bound to RIGHT while still held. Its release has to let go of
// LEFT; if it were looked up in the new bindings, LEFT would stay held.
TEST(Bindings, AKeyLetGoAfterARebindingReleasesWhatItPressed) {
    SdlInput in;
    in.handle(Key(SDL_SCANCODE_LEFT, true));
    Bindings b;
    int moved;
    ASSERT_TRUE(BindScancode(b, BindableIndex("RIGHT"), 0, SDL_SCANCODE_LEFT, moved));
    // The call also reports which game key lost the physical key, here LEFT, which had it by
    // default.
    EXPECT_EQ(moved, BindableIndex("LEFT"));
    in.setBindings(b);
    in.handle(Key(SDL_SCANCODE_LEFT, false));
    in.beginFrame();
    EXPECT_EQ(Held(in), "");
    in.handle(Key(SDL_SCANCODE_LEFT, true));
    EXPECT_EQ(Held(in), "RIGHT");
}

// Up is bound to R, yet presses UP while the menu keys are on.
TEST(Bindings, ThePauseMenuKeysWorkItWhateverTheyAreBoundTo) {
    Bindings b;
    int moved;
    ASSERT_TRUE(BindScancode(b, BindableIndex("R"), 0, SDL_SCANCODE_UP, moved));
    SdlInput in;
    in.setBindings(b);
    in.setMenuKeys(true);
    in.handle(Key(SDL_SCANCODE_UP, true));
    EXPECT_EQ(Held(in), "UP");
    // Let go before the menu keys are switched off, so that the next press starts afresh under the
    // player's bindings.
    in.handle(Key(SDL_SCANCODE_UP, false));
    in.setMenuKeys(false);
    in.beginFrame();
    in.handle(Key(SDL_SCANCODE_UP, true));
    EXPECT_EQ(Held(in), "R");
}

TEST(Bindings, ReboundKeysAreWrittenByNameAndReadBackTheSame) {
    PlayerSettings s;
    int moved;
    // Slot 1 is the second one, so the default stays in slot 0 and the line reads "Left, A". The
    // pad binding below goes into slot 0 and replaces the default there, leaving only "-righty";
    // its false stands for the negative direction.
    ASSERT_TRUE(BindScancode(s.bindings, BindableIndex("LEFT"), 1, SDL_SCANCODE_A, moved));
    ASSERT_TRUE(BindPadInput(s.bindings, BindableIndex("WHEELUP"), 0, PadAxis(SDL_CONTROLLER_AXIS_RIGHTY, false), moved));
    const std::string text = FormatSettings(s, &SdlInputNames());
    // The section header is part of the search, so the changed key must be the first line under
    // it.
    EXPECT_NE(text.find("[keys]\nLEFT = Left, A\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[pad]\nWHEELUP = -righty\n"), std::string::npos) << text;
    // The defaults write no binding lines at all.
    EXPECT_EQ(FormatSettings(PlayerSettings{}, &SdlInputNames()), FormatSettings(PlayerSettings{}));
    std::string note;
    const PlayerSettings back = Read(text, note);
    EXPECT_EQ(note, "");
    EXPECT_TRUE(back.bindings == s.bindings);
    // Without the window's names (headless) the bindings are the defaults.
    PlayerSettings headless;
    // Without names the binding lines are passed over, not treated as errors, so the same file
    // serves both modes.
    ASSERT_TRUE(ParseSettings(text.data(), text.size(), headless, note));
    EXPECT_TRUE(headless.bindings == Bindings());
}

TEST(Bindings, TheDefaultsAreTheGamesOwnKeysByTheirSdlNames) {
    const InputNames& n = SdlInputNames();
    struct Case {
        const char* key;
        const char* keys;
        const char* pad;
    };
    const Case cases[] = {
        {"UP", "Up", "dpup, -lefty"},   {"LEFT", "Left", "dpleft, -leftx"}, {"RETURN", "Return, Keypad Enter", "a"},
        {"BACK", "Backspace", "b"},     {"SPACE", "Space", "back"},          {"LCONTROL", "Left Ctrl", ""},
        {"RCONTROL", "Right Ctrl", ""}, {"W", "W", ""},                      {"WHEELUP", "", "leftshoulder"},
        {"WHEELDOWN", "", "rightshoulder"},
    };
    const Bindings d;
    for (const Case& c : cases) {
        const int i = BindableIndex(c.key);
        // Stops the test on a name that is not bindable, before the negative index is used on
        // d.of.
        ASSERT_GE(i, 0) << c.key;
        // An input with nothing bound must format as an empty string, as for the keys of WHEELUP
        // and the pad of LCONTROL. Where there are two, the order of the slots counts.
        EXPECT_EQ(FormatKeyList(n, d.of[i]), c.keys) << c.key;
        EXPECT_EQ(FormatPadList(n, d.of[i]), c.pad) << c.key;
    }
}
