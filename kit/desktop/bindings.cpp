/*
 * Translates physical keys and gamepad inputs into the game's key codes through a table of slots,
 * and edits, compares, prints and parses that table. A Bindings starts as a copy of the defaults;
 * rebinding moves an input away from its former holder, so lookups find one owner. Parsing fills
 * one game key at a time and cannot see clashes with the others, so SettleDuplicates has to run
 * once the whole file is read. Keyboard and pad share the same helpers, told apart by a flag or by
 * the slots passed in.
 */
#include "kit/desktop/bindings.h"

#include <cstring>
#include <vector>

// The position here is the index used by kDefaults, Bindings::of and the chosen flags, so a key
// added or moved must change in kDefaults too.
const BindableKey kBindableKeys[kBindableCount] = {
    {"UP", KEY_UP},           {"DOWN", KEY_DOWN},         {"LEFT", KEY_LEFT},         {"RIGHT", KEY_RIGHT},
    {"RETURN", KEY_RETURN},   {"BACK", KEY_BACK},         {"SPACE", KEY_SPACE},       {"R", KEY_R},
    {"M", KEY_M},             {"LCONTROL", KEY_LCONTROL}, {"RCONTROL", KEY_RCONTROL}, {"B", KEY_B},
    {"G", KEY_G},             {"W", KEY_W},               {"E", KEY_E},               {"WHEELUP", kWheelUpCode},
    {"WHEELDOWN", kWheelDownCode},
};

namespace {

// The game's own keys, by USB HID usage.
enum Scancode {
    kA = 4, kB = 5, kE = 8, kG = 10, kM = 16, kR = 21, kW = 26,
    kReturn = 40, kBackspace = 42, kTab = 43, kSpace = 44,
    kRight = 79, kLeft = 80, kDown = 81, kUp = 82, kKeypadEnter = 88,
    kLeftControl = 224, kRightControl = 228,
};
// The standard controller's buttons and axes.
enum PadPart {
    // Buttons and axes are numbered separately, so kPadA and kLeftX are both 0. Axes enter the
    // table only through PadAxis, which lifts them clear of the buttons: kLeftY pushed positive is
    // 64 + 1 * 2 + 1 = 67.
    kPadA = 0, kPadB = 1, kPadX = 2, kPadY = 3, kPadBack = 4,
    kPadLeftShoulder = 9, kPadRightShoulder = 10,
    kPadUp = 11, kPadDown = 12, kPadLeft = 13, kPadRight = 14,
    kLeftX = 0, kLeftY = 1,
};
constexpr int N = kUnbound;

// In the order of kBindableKeys.
constexpr Binding kDefaults[kBindableCount] = {
    {{kUp, N}, {kPadUp, PadAxis(kLeftY, false)}},
    {{kDown, N}, {kPadDown, PadAxis(kLeftY, true)}},
    {{kLeft, N}, {kPadLeft, PadAxis(kLeftX, false)}},
    {{kRight, N}, {kPadRight, PadAxis(kLeftX, true)}},
    {{kReturn, kKeypadEnter}, {kPadA, N}},
    {{kBackspace, N}, {kPadB, N}},
    {{kSpace, N}, {kPadBack, N}},
    {{kR, N}, {kPadX, N}},
    {{kM, N}, {kPadY, N}},
    {{kLeftControl, N}, {N, N}},
    {{kRightControl, N}, {N, N}},
    {{kB, N}, {N, N}},
    {{kG, N}, {N, N}},
    {{kW, N}, {N, N}},
    {{kE, N}, {N, N}},
    {{N, N}, {kPadLeftShoulder, N}},
    {{N, N}, {kPadRightShoulder, N}},
};

// Null until SetInputNames, then points at the copy below, so the caller's struct need not outlive
// the call.
const InputNames* g_names = nullptr;
InputNames g_namesCopy;

// Takes value out of every other game key's slots; the first it was in.
int TakeFromOthers(Bindings& b, int index, int value, bool pad) {
    // Keeps the lowest index that held the value, while the loop goes on clearing any later
    // holders.
    int from = -1;
    for (int i = 0; i < kBindableCount; ++i) {
        if (i == index) continue;
        int* slots = pad ? b.of[i].pad : b.of[i].keys;
        const int count = pad ? kPadSlots : kKeySlots;
        for (int s = 0; s < count; ++s)
            if (slots[s] == value) {
                slots[s] = kUnbound;
                if (from < 0) from = i;
            }
    }
    return from;
}

// All refusals come before the first write to the table, so a false return leaves it as it was;
// movedFrom is still reset to -1. Negative values are refused, so this cannot empty a slot.
bool Bind(Bindings& b, int index, int slot, int value, bool pad, int& movedFrom) {
    movedFrom = -1;
    const int count = pad ? kPadSlots : kKeySlots;
    if (index < 0 || index >= kBindableCount || slot < 0 || slot >= count || value < 0) return false;
    if (value == (pad ? kStartButton : kEscapeScancode)) return false;
    int* slots = pad ? b.of[index].pad : b.of[index].keys;
    // Already in the other slot: the two trade places.
    for (int s = 0; s < count; ++s)
        if (s != slot && slots[s] == value) slots[s] = slots[slot];
    // Must follow the swap, which hands this slot's old value to the other one. Putting 88 in slot
    // 0 of {40, 88} first makes it {40, 40}, then {88, 40}.
    slots[slot] = value;
    movedFrom = TakeFromOthers(b, index, value, pad);
    return true;
}

std::string FormatList(const int* slots, int count, const char* (*name)(int)) {
    std::string out;
    for (int s = 0; s < count; ++s) {
        if (slots[s] == kUnbound) continue;
        const char* n = name(slots[s]);
        // An input the window layer has no name for is left out of the text, so it is lost when
        // the list is read back.
        if (!n || !*n) continue;
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out;
}

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    const size_t z = s.find_last_not_of(" \t");
    return s.substr(a, z - a + 1);
}

// Names gather in got and reach slots only after the last one passes, so a failure halfway leaves
// the binding untouched.
bool ParseList(const char* text, int* slots, int count, int fixed, int (*lookup)(const char*)) {
    std::vector<int> got;
    const std::string all = text;
    size_t start = 0;
    for (;;) {
        const size_t comma = all.find(',', start);
        const std::string part = Trim(all.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        // "LEFT =" unbinds the key; an empty name between commas is a mistake.
        if (part.empty()) {
            // Only a wholly blank text gets past this: "A," fails because start has moved beyond
            // 0, and ",A" because a comma follows the empty part.
            if (comma != std::string::npos || !got.empty() || start != 0) return false;
        } else {
            const int v = lookup(part.c_str());
            if (v < 0 || v == fixed || int(got.size()) == count) return false;
            for (int g : got)
                if (g == v) return false;
            got.push_back(v);
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // Slots without a name are emptied rather than kept, so a single name gives {v, kUnbound}.
    for (int s = 0; s < count; ++s) slots[s] = s < int(got.size()) ? got[s] : kUnbound;
    return true;
}

// Empty slots are skipped, or any two game keys with a free slot would count as clashing.
bool Shares(const Binding& a, const Binding& b) {
    for (int x : a.keys)
        for (int y : b.keys)
            if (x != kUnbound && x == y) return true;
    for (int x : a.pad)
        for (int y : b.pad)
            if (x != kUnbound && x == y) return true;
    return false;
}

}  // namespace

Bindings::Bindings() {
    for (int i = 0; i < kBindableCount; ++i) of[i] = kDefaults[i];
}

// Slot order counts: {40, 88} and {88, 40} hold the same keys but compare unequal.
bool operator==(const Bindings& a, const Bindings& b) {
    for (int i = 0; i < kBindableCount; ++i) {
        for (int s = 0; s < kKeySlots; ++s)
            if (a.of[i].keys[s] != b.of[i].keys[s]) return false;
        for (int s = 0; s < kPadSlots; ++s)
            if (a.of[i].pad[s] != b.of[i].pad[s]) return false;
    }
    return true;
}

int BindableIndex(const char* name) {
    for (int i = 0; i < kBindableCount; ++i)
        if (std::strcmp(kBindableKeys[i].name, name) == 0) return i;
    return -1;
}

int BindableIndexOfCode(int code) {
    for (int i = 0; i < kBindableCount; ++i)
        if (kBindableKeys[i].code == code) return i;
    return -1;
}

int CodeForScancode(const Bindings& b, int scancode) {
    if (scancode == kEscapeScancode) return KEY_ESCAPE;
    // Without this, -1 would equal kUnbound and match the first empty slot in the table.
    if (scancode < 0) return -1;
    for (int i = 0; i < kBindableCount; ++i)
        for (int k : b.of[i].keys)
            if (k == scancode) return kBindableKeys[i].code;
    // Tab watches replays at the mode select, unless a game key took it.
    if (scancode == kTab) return KEY_TAB;
    return -1;
}

int CodeForPadInput(const Bindings& b, int input) {
    if (input == kStartButton) return KEY_ESCAPE;
    if (input < 0) return -1;
    for (int i = 0; i < kBindableCount; ++i)
        for (int p : b.of[i].pad)
            if (p == input) return kBindableKeys[i].code;
    return -1;
}

bool BindScancode(Bindings& b, int index, int slot, int scancode, int& movedFrom) {
    return Bind(b, index, slot, scancode, false, movedFrom);
}

bool BindPadInput(Bindings& b, int index, int slot, int input, int& movedFrom) {
    return Bind(b, index, slot, input, true, movedFrom);
}

void SetInputNames(const InputNames& names) {
    g_namesCopy = names;
    g_names = &g_namesCopy;
}

const InputNames* CurrentInputNames() { return g_names; }

std::string FormatKeyList(const InputNames& names, const Binding& binding) {
    return FormatList(binding.keys, kKeySlots, names.scancodeName);
}

std::string FormatPadList(const InputNames& names, const Binding& binding) {
    return FormatList(binding.pad, kPadSlots, names.padName);
}

bool ParseKeyList(const InputNames& names, const char* text, Binding& binding) {
    return ParseList(text, binding.keys, kKeySlots, kEscapeScancode, names.scancodeFromName);
}

bool ParsePadList(const InputNames& names, const char* text, Binding& binding) {
    return ParseList(text, binding.pad, kPadSlots, kStartButton, names.padFromName);
}

std::string SettleDuplicates(Bindings& b, const bool chosen[kBindableCount]) {
    const Bindings defaults;
    // A working copy, because a key put back to its defaults stops counting as read.
    bool read[kBindableCount];
    for (int i = 0; i < kBindableCount; ++i) read[i] = chosen[i];
    std::string putBack;
    // Each round puts one game key back, so this ends; the defaults share nothing.
    for (bool again = true; again;) {
        // The scan restarts after each change, since restored defaults may clash with a key
        // already passed. If the file gives UP 81 and LEFT 82 and leaves DOWN at its default 81,
        // UP goes back to 82 first; that now clashes with LEFT, which returns to 80 in the next
        // round, and the result is "UP, LEFT".
        again = false;
        for (int i = 0; i < kBindableCount && !again; ++i)
            for (int j = i + 1; j < kBindableCount && !again; ++j) {
                if (!Shares(b.of[i], b.of[j])) continue;
                // The later of two read keys goes back; one read key always does.
                const int back = read[j] ? j : read[i] ? i : -1;
                // Neither key came from the file or both are already back at their defaults, so
                // there is nothing to undo.
                if (back < 0) continue;
                // The whole binding is restored, keyboard and pad alike, even when only one input
                // clashed.
                b.of[back] = defaults.of[back];
                read[back] = false;
                if (!putBack.empty()) putBack += ", ";
                putBack += kBindableKeys[back].name;
                again = true;
            }
    }
    return putBack;
}
