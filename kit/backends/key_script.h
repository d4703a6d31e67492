// Keys files: the keys held and the wheel turns of a play, frame by frame,
// as text. The headless mode replays them; the recording backend writes
// them. Frame 1 is the first iteration of the frame loop.
//
//   # comment
//   FIRST LAST KEY       KEY held in frames FIRST..LAST inclusive
//   FRAME WHEEL NOTCHES  the wheel turned just before FRAME (a real number)
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kit/kit.h"

struct KeySpan {
    long first, last;
    int code;
};

struct WheelTurn {
    long frame;
    double notches;
};

struct KeyScript {
    std::vector<KeySpan> spans;
    std::vector<WheelTurn> wheel;
};

// Limits that keep a damaged or hostile keys file harmless: about 193 days
// of frames, a bounded number of entries, and wheel sums that stay finite.
constexpr long kMaxScriptFrame = 1000000000;
constexpr size_t kMaxScriptEntries = 1000000;
constexpr double kMaxWheelNotches = 1000000.0;
constexpr int kMaxScriptLine = 200;

// The keys the game reads, by the names keys files use.
struct ScriptKey {
    const char* name;
    int code;
};
constexpr int kScriptKeyCount = 15;
extern const ScriptKey kScriptKeys[kScriptKeyCount];

// Keys of the window, not of the game (the pause key, the replay key):
// keys files may hold them, the recording backend leaves them out.
constexpr int kWindowKeyCount = 2;
extern const ScriptKey kWindowKeys[kWindowKeyCount];

// -1 for a name that is neither one of kScriptKeys nor of kWindowKeys.
int ScriptKeyCode(const char* name);
// nullptr for a code that is not one of kScriptKeys.
const char* ScriptKeyName(int code);

// Reads a keys file into script. False with "FILE:LINE: reason" (or
// "FILE: reason" when it cannot be read) in error.
bool ReadKeyScript(const char* path, KeyScript& script, std::string& error);

// "YYYY-MM-DD hh:mm:ss"; false unless it is exactly that with a real date.
bool ParseDateTime(const char* text, DateTime& out);
void FormatDateTime(const DateTime& d, char* out, size_t size);

// Writes a keys file whose comment lines name the seed, the start time and
// the frame count a headless replay needs; entries in frame order.
bool WriteKeyScript(FILE* out, const KeyScript& script, uint64_t seed, const DateTime& start, long frames);
