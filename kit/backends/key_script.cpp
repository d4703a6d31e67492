/*
 * Turns keys files into KeyScript entries and back, and checks and prints the date and time that
 * go with them. ReadKeyScript gathers bytes into a line and hands it to ParseLine, which splits it
 * into tokens and lets ParseWheel or ParseSpan append one entry or return the reason it is bad; an
 * empty reason means success all the way up. The two key tables link names and codes in both
 * directions. WriteKeyScript merges spans and wheel turns by frame and writes them in the same
 * line forms.
 */
#include "kit/backends/key_script.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

// kScriptKeyCount must equal the number of rows: a spare element would hold a null name, which
// ScriptKeyCode would pass to strcmp.
const ScriptKey kScriptKeys[kScriptKeyCount] = {
    {"BACK", KEY_BACK},         {"W", KEY_W},         {"E", KEY_E},         {"R", KEY_R},
    {"RETURN", KEY_RETURN},     {"LCONTROL", KEY_LCONTROL}, {"G", KEY_G}, {"B", KEY_B},
    {"M", KEY_M},               {"SPACE", KEY_SPACE}, {"RCONTROL", KEY_RCONTROL}, {"UP", KEY_UP},
    {"LEFT", KEY_LEFT},         {"RIGHT", KEY_RIGHT}, {"DOWN", KEY_DOWN},
};

const ScriptKey kWindowKeys[kWindowKeyCount] = {{"ESCAPE", KEY_ESCAPE}, {"TAB", KEY_TAB}};

int ScriptKeyCode(const char* name) {
    for (const ScriptKey& k : kScriptKeys)
        if (std::strcmp(k.name, name) == 0) return k.code;
    for (const ScriptKey& k : kWindowKeys)
        if (std::strcmp(k.name, name) == 0) return k.code;
    return -1;
}

// Both tables are searched, so a span that holds ESCAPE or TAB can be written back too; nullptr is
// left for codes in neither.
const char* ScriptKeyName(int code) {
    for (const ScriptKey& k : kScriptKeys)
        if (k.code == code) return k.name;
    for (const ScriptKey& k : kWindowKeys)
        if (k.code == code) return k.name;
    return nullptr;
}

namespace {

constexpr size_t kShownTokenLength = 40;

// The carriage return counts as blank because the file is opened in binary mode: lines ending in
// CR LF then parse like those ending in LF.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// A token as it may appear in an error message: the file is untrusted, so
// control and non-ASCII bytes are escaped and long tokens cut short.
std::string Shown(const std::string& token) {
    std::string out = "'";
    for (size_t i = 0; i < token.size() && i < kShownTokenLength; ++i) {
        // Where char is signed, a byte such as 0xE9 would be negative, and %02X would print it
        // widened as FFFFFFE9 instead of E9.
        unsigned char c = static_cast<unsigned char>(token[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    // The limit counts bytes of the token, not of the output: 45 letters show as the first 40 and
    // "...", while 40 control bytes grow to 160 characters.
    if (token.size() > kShownTokenLength) out += "...";
    return out + "'";
}

// Whole frame numbers only: digits, 1 to kMaxScriptFrame.
bool ParseFrame(const std::string& token, long& out) {
    // Ten digits is the length of kMaxScriptFrame itself, so a longer token is refused before any
    // arithmetic, even if it is only padded with zeros.
    if (token.empty() || token.size() > 10) return false;
    long v = 0;
    for (char c : token) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < 1 || v > kMaxScriptFrame) return false;
    out = v;
    return true;
}

bool ParseNotches(const std::string& token, double& out) {
    const char* s = token.c_str();
    char* end = nullptr;
    double v = std::strtod(s, &end);
    // Refuses a token with no number at its start, one with anything left after it ("3x"), and the
    // "inf" and "nan" that strtod accepts.
    if (end == s || *end != 0 || !std::isfinite(v) || std::fabs(v) > kMaxWheelNotches) return false;
    out = v;
    return true;
}

std::vector<std::string> Tokens(const std::string& line) {
    std::vector<std::string> tokens;
    size_t i = 0;
    // A '#' ends the line even inside a token: "5 9 UP#jump" gives "5", "9" and "UP".
    while (i < line.size() && line[i] != '#') {
        if (IsBlank(line[i])) {
            ++i;
            continue;
        }
        size_t start = i;
        while (i < line.size() && !IsBlank(line[i]) && line[i] != '#') ++i;
        tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

std::string BadFrame(const std::string& token) {
    return "bad frame number " + Shown(token) + " (a whole number from 1 to " + std::to_string(kMaxScriptFrame) +
           " expected)";
}

// ParseLine calls this only when t[1] is "WHEEL", so t[0] is there to read. The turn is added
// after every check has passed, so a bad line leaves script as it was.
std::string ParseWheel(const std::vector<std::string>& t, KeyScript& script) {
    WheelTurn turn{};
    if (!ParseFrame(t[0], turn.frame)) return BadFrame(t[0]);
    if (t.size() < 3) return "the wheel turn has no notches";
    if (t.size() > 3) return "unexpected " + Shown(t[3]) + " after the entry";
    if (!ParseNotches(t[2], turn.notches))
        return "bad wheel notches " + Shown(t[2]) + " (a real number from -1000000 to 1000000 expected)";
    script.wheel.push_back(turn);
    return "";
}

std::string ParseSpan(const std::vector<std::string>& t, KeyScript& script) {
    if (t.size() < 3) return "expected 'FIRST LAST KEY' or 'FRAME WHEEL NOTCHES'";
    KeySpan span{};
    if (!ParseFrame(t[0], span.first)) return BadFrame(t[0]);
    if (!ParseFrame(t[1], span.last)) return BadFrame(t[1]);
    // Equal frames are fine: "7 7 UP" holds the key for one frame.
    if (span.first > span.last)
        return "first frame " + std::to_string(span.first) + " is after last frame " + std::to_string(span.last);
    span.code = ScriptKeyCode(t[2].c_str());
    if (span.code < 0) {
        std::string known;
        for (const ScriptKey& k : kScriptKeys) known += std::string(known.empty() ? "" : " ") + k.name;
        return "unknown key " + Shown(t[2]) + " (one of " + known + " expected)";
    }
    if (t.size() > 3) return "unexpected " + Shown(t[3]) + " after the entry";
    script.spans.push_back(span);
    return "";
}

// "" for a good line (which may add an entry), else the reason it is bad.
std::string ParseLine(const std::string& line, KeyScript& script) {
    std::vector<std::string> t = Tokens(line);
    if (t.empty()) return "";
    // Spans and wheel turns share the one limit, including those already in script when reading
    // began. Blank and comment lines have returned above and still pass at the limit.
    if (script.spans.size() + script.wheel.size() >= kMaxScriptEntries)
        return "more than " + std::to_string(kMaxScriptEntries) + " entries";
    if (t.size() >= 2 && t[1] == "WHEEL") return ParseWheel(t, script);
    return ParseSpan(t, script);
}

}  // namespace

// Entries are appended to script, which is not cleared first; after a failure it keeps those of
// the lines before the bad one.
bool ReadKeyScript(const char* path, KeyScript& script, std::string& error) {
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        error = std::string(path) + ": cannot read: " + std::strerror(errno);
        return false;
    }
    std::string line;
    long lineNumber = 1;
    std::string reason;
    for (;;) {
        int c = std::getc(f);
        if (c != EOF && c != '\n') {
            // The number and key name parsers work on C strings, which would end at a NUL and
            // ignore what follows it.
            if (c == 0) {
                reason = "NUL byte in the line";
                break;
            }
            // Comments and a carriage return count too: 200 characters fit, the 201st is refused,
            // so the buffer stays small whatever the file holds.
            if (line.size() >= size_t(kMaxScriptLine)) {
                reason = "line longer than " + std::to_string(kMaxScriptLine) + " characters";
                break;
            }
            line.push_back(char(c));
            continue;
        }
        // After a read error the partial line is not parsed; at a plain end of file it is, so the
        // last line needs no newline.
        if (c == EOF && std::ferror(f)) break;
        reason = ParseLine(line, script);
        if (!reason.empty() || c == EOF) break;
        line.clear();
        ++lineNumber;
    }
    // Taken before fclose, which may change errno.
    const int readError = std::ferror(f) ? errno : 0;
    std::fclose(f);
    if (readError) {
        error = std::string(path) + ": cannot read: " + std::strerror(readError);
        return false;
    }
    if (!reason.empty()) {
        error = std::string(path) + ":" + std::to_string(lineNumber) + ": " + reason;
        return false;
    }
    return true;
}

namespace {

// 2000 and 2024 are leap years, 1900 is not.
bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// month must be 1 to 12, since it indexes the table; ParseDateTime tests it before it calls here.
int DaysInMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

// Reads count digits at text[at]; false if any is not a digit.
bool Digits(const char* text, int at, int count, int& out) {
    out = 0;
    for (int i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

bool ParseDateTime(const char* text, DateTime& out) {
    static const char kPattern[] = "YYYY-MM-DD hh:mm:ss";
    if (!text || std::strlen(text) != sizeof kPattern - 1) return false;
    // Only the separators are compared here; the letters of the pattern merely mark where the
    // digits go.
    for (int i = 0; kPattern[i]; ++i)
        if ((kPattern[i] == '-' || kPattern[i] == ' ' || kPattern[i] == ':') && text[i] != kPattern[i]) return false;
    DateTime d{};
    if (!Digits(text, 0, 4, d.year) || !Digits(text, 5, 2, d.month) || !Digits(text, 8, 2, d.day) ||
        !Digits(text, 11, 2, d.hour) || !Digits(text, 14, 2, d.minute) || !Digits(text, 17, 2, d.second))
        return false;
    // Year 0 and second 60 are refused. The month tests must stay ahead of DaysInMonth, as they
    // stop a bad month from reaching its table.
    if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > DaysInMonth(d.year, d.month) ||
        d.hour > 23 || d.minute > 59 || d.second > 59)
        return false;
    out = d;
    return true;
}

void FormatDateTime(const DateTime& d, char* out, size_t size) {
    std::snprintf(out, size, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour, d.minute, d.second);
}

bool WriteKeyScript(FILE* out, const KeyScript& script, uint64_t seed, const DateTime& start, long frames) {
    char when[64];
    FormatDateTime(start, when, sizeof when);
    // Both header lines start with '#', so ReadKeyScript skips them.
    std::fprintf(out, "# --seed %llu --now \"%s\"\n", static_cast<unsigned long long>(seed), when);
    std::fprintf(out, "# --frames %ld\n", frames);

    std::vector<KeySpan> spans = script.spans;
    // Sorted in a copy, as script is const. Spans are recorded when a key is released, so their
    // first frames may be out of order; the stable sort keeps that order among equal ones.
    std::stable_sort(spans.begin(), spans.end(), [](const KeySpan& a, const KeySpan& b) { return a.first < b.first; });
    std::vector<WheelTurn> wheel = script.wheel;
    std::stable_sort(wheel.begin(), wheel.end(), [](const WheelTurn& a, const WheelTurn& b) { return a.frame < b.frame; });

    size_t s = 0, w = 0;
    while (s < spans.size() || w < wheel.size()) {
        // A wheel turn comes before the frame it is given for, so it goes first.
        if (w < wheel.size() && (s == spans.size() || wheel[w].frame <= spans[s].first)) {
            // Seventeen significant digits bring back the same double when read: 0.1 is written as
            // 0.10000000000000001.
            std::fprintf(out, "%ld WHEEL %.17g\n", wheel[w].frame, wheel[w].notches);
            ++w;
        } else {
            const char* name = ScriptKeyName(spans[s].code);
            // A code found in neither table has no name to write, so its span is dropped.
            if (name) std::fprintf(out, "%ld %ld %s\n", spans[s].first, spans[s].last, name);
            ++s;
        }
    }
    // The error flag of the stream stays set, so one test covers all the prints above.
    return std::ferror(out) == 0;
}
