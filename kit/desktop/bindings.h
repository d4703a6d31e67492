// The player's controls: which physical keys and gamepad inputs hold each of
// the game's keys. The game goes on asking for its own keys (KEY_LEFT, ...);
// only the window's input consults this table, so keys files, replays and
// traces name game keys whatever the player bound.
//
// Keyboard keys are physical positions: scancodes, numbered as the USB HID
// usage table numbers them (which is also how the window layer numbers
// them). Gamepad inputs are a button, or one direction of an axis, numbered
// as the standard controller layout numbers them.
#pragma once

#include <string>

#include "kit/kit.h"

constexpr int kKeySlots = 2;  // keyboard keys per game key
constexpr int kPadSlots = 2;  // gamepad inputs per game key
constexpr int kUnbound = -1;

// The wheel is bindable like a key: each press of its input is one notch.
// Codes past the kit's key codes, never handed to the game as keys.
constexpr int kWheelUpCode = 256;
constexpr int kWheelDownCode = 257;

// What can be bound, by the names keys files use (and WHEELUP/WHEELDOWN).
struct BindableKey {
    const char* name;
    int code;
};
constexpr int kBindableCount = 17;
extern const BindableKey kBindableKeys[kBindableCount];

// Fixed, never bindable: Esc and the gamepad's Start pause the game.
constexpr int kEscapeScancode = 41;
constexpr int kStartButton = 6;

// A gamepad input as one number: a button, or an axis pushed one way.
constexpr int kPadAxisBase = 64;
constexpr int PadButton(int button) { return button; }
constexpr int PadAxis(int axis, bool positive) { return kPadAxisBase + axis * 2 + (positive ? 1 : 0); }
constexpr bool IsPadAxis(int input) { return input >= kPadAxisBase; }
constexpr int PadAxisOf(int input) { return (input - kPadAxisBase) / 2; }
constexpr bool PadAxisPositive(int input) { return (input - kPadAxisBase) % 2 == 1; }

struct Binding {
    int keys[kKeySlots];
    int pad[kPadSlots];
};

struct Bindings {
    Binding of[kBindableCount];
    Bindings();  // the game's own keys and pad mapping
};
bool operator==(const Bindings& a, const Bindings& b);
inline bool operator!=(const Bindings& a, const Bindings& b) { return !(a == b); }

// Index into kBindableKeys, or -1.
int BindableIndex(const char* name);
int BindableIndexOfCode(int code);

// The code a physical key or pad input holds: a game key code, a wheel
// code, KEY_ESCAPE for the fixed pause inputs, or -1.
int CodeForScancode(const Bindings& bindings, int scancode);
int CodeForPadInput(const Bindings& bindings, int input);

// Binds a physical key (or pad input) to slot of the game key at index. A
// key bound elsewhere is taken from there: movedFrom is that game key's
// index, else -1. False, changing nothing, for the fixed pause inputs.
bool BindScancode(Bindings& bindings, int index, int slot, int scancode, int& movedFrom);
bool BindPadInput(Bindings& bindings, int index, int slot, int input, int& movedFrom);

// The names of physical keys and pad inputs, given by the window layer
// (the table itself knows only numbers). A lookup gives -1 or "" when it
// knows no such name or number.
struct InputNames {
    int (*scancodeFromName)(const char* name);
    const char* (*scancodeName)(int scancode);  // the key's own name, for files
    const char* (*keyLabel)(int scancode);      // as labelled on the player's layout
    int (*padFromName)(const char* name);       // "a", "dpleft", "-leftx", "+lefty"
    const char* (*padName)(int input);
};
void SetInputNames(const InputNames& names);
// The names given, or null before the window layer gave them (headless).
const InputNames* CurrentInputNames();

// A game key's line in the settings file ("Left, A"; "" when unbound), and
// reading one back: false, leaving binding alone, for an unknown name, more
// names than slots, or a fixed pause input.
std::string FormatKeyList(const InputNames& names, const Binding& binding);
std::string FormatPadList(const InputNames& names, const Binding& binding);
bool ParseKeyList(const InputNames& names, const char* text, Binding& binding);
bool ParsePadList(const InputNames& names, const char* text, Binding& binding);

// After reading a file: a game key whose inputs another game key also holds
// goes back to its defaults, unless it was not read (chosen[i] false). The
// names of the game keys put back, "" when none.
std::string SettleDuplicates(Bindings& bindings, const bool chosen[kBindableCount]);
