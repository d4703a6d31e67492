// The names of keys and pad inputs in the web build, where SDL is not there
// to ask: the same numbers (USB usage codes, as SDL's scancodes) and the
// same names as SDL gives them, for the keys a browser reports.
#include <strings.h>

#include <cstring>
#include <string>

#include "kit/backends/web/web_backend.h"

namespace {

struct Named {
    int code;
    const char* name;
};

// Both lookups walk this table from the top. A number left out, such as 57, has no name here.
constexpr Named kKeys[] = {
    {4, "A"},           {5, "B"},          {6, "C"},          {7, "D"},          {8, "E"},
    {9, "F"},           {10, "G"},         {11, "H"},         {12, "I"},         {13, "J"},
    {14, "K"},          {15, "L"},         {16, "M"},         {17, "N"},         {18, "O"},
    {19, "P"},          {20, "Q"},         {21, "R"},         {22, "S"},         {23, "T"},
    {24, "U"},          {25, "V"},         {26, "W"},         {27, "X"},         {28, "Y"},
    {29, "Z"},          {30, "1"},         {31, "2"},         {32, "3"},         {33, "4"},
    {34, "5"},          {35, "6"},         {36, "7"},         {37, "8"},         {38, "9"},
    {39, "0"},          {40, "Return"},    {41, "Escape"},    {42, "Backspace"}, {43, "Tab"},
    {44, "Space"},      {45, "-"},         {46, "="},         {47, "["},         {48, "]"},
    {49, "\\"},         {51, ";"},         {52, "'"},         {53, "`"},         {54, ","},
    {55, "."},          {56, "/"},         {58, "F1"},        {59, "F2"},        {60, "F3"},
    {61, "F4"},         {62, "F5"},        {63, "F6"},        {64, "F7"},        {65, "F8"},
    {66, "F9"},         {67, "F10"},       {68, "F11"},       {69, "F12"},       {73, "Insert"},
    {74, "Home"},       {75, "PageUp"},    {76, "Delete"},    {77, "End"},       {78, "PageDown"},
    {79, "Right"},      {80, "Left"},      {81, "Down"},      {82, "Up"},        {88, "Keypad Enter"},
    {224, "Left Ctrl"}, {225, "Left Shift"}, {226, "Left Alt"}, {228, "Right Ctrl"}, {229, "Right Shift"},
    {230, "Right Alt"},
};

// A name's place is its button number, so the order must hold: "a" is 0 and "dpup" is 11, as in
// the menu buttons of web_input.cpp.
constexpr const char* kButtons[] = {"a",          "b",           "x",            "y",    "back",
                                    "guide",      "start",       "leftstick",    "rightstick",
                                    "leftshoulder", "rightshoulder", "dpup",     "dpdown",
                                    "dpleft",     "dpright"};
// Here too the place is the number, without a sign: the sign is added or read by the functions
// below.
constexpr const char* kAxes[] = {"leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};
constexpr int kButtonCount = int(sizeof kButtons / sizeof kButtons[0]);
constexpr int kAxisCount = int(sizeof kAxes / sizeof kAxes[0]);

// Case is ignored, so "return" and "Return" both give 40. An unknown name gives -1.
int ScancodeFromName(const char* name) {
    for (const Named& k : kKeys)
        if (strcasecmp(k.name, name) == 0) return k.code;
    return -1;
}

const char* ScancodeName(int scancode) {
    for (const Named& k : kKeys)
        if (k.code == scancode) return k.name;
    // An unnamed key gives an empty string, not null.
    return "";
}

// A leading sign marks an axis direction: "+lefty" is axis 1, positive. Without the sign "lefty"
// is looked up among the buttons and gives -1. Unlike key names, these must match in case. An
// empty name matches nothing and also gives -1.
int PadFromName(const char* name) {
    if (name[0] == '-' || name[0] == '+') {
        for (int a = 0; a < kAxisCount; ++a)
            if (strcmp(kAxes[a], name + 1) == 0) return PadAxis(a, name[0] == '+');
        return -1;
    }
    for (int b = 0; b < kButtonCount; ++b)
        if (strcmp(kButtons[b], name) == 0) return PadButton(b);
    return -1;
}

// Turns an input number back into the spelling PadFromName reads. Negative numbers, and buttons or
// axes beyond the tables, give an empty string.
const char* PadName(int input) {
    if (input < 0) return "";
    if (!IsPadAxis(input)) return input < kButtonCount ? kButtons[input] : "";
    const int axis = PadAxisOf(input);
    if (axis >= kAxisCount) return "";
    static std::string signed_[kAxisCount * 2];  // one per input: the names stay valid
    // This index relies on axis inputs being numbered from kPadAxisBase, two to an axis. The axis
    // check above must come first, as it keeps larger numbers out of the array.
    std::string& out = signed_[input - kPadAxisBase];
    out = std::string(PadAxisPositive(input) ? "+" : "-") + kAxes[axis];
    return out.c_str();
}

// Filled by position, so the order must follow the fields of InputNames. ScancodeName serves two
// of them.
constexpr InputNames kNames = {ScancodeFromName, ScancodeName, ScancodeName, PadFromName, PadName};

}  // namespace

// The table is a constant that lasts as long as the program, so callers may keep the reference.
const InputNames& WebInputNames() { return kNames; }
