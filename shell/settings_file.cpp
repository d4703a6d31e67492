/*
 * Turns the player's settings into INI text and back, and keeps that text in a file. Loading
 * checks the file's kind and size, then hands its bytes to ParseSettings, where libinih calls
 * OnValue for the keys it finds. OnValue fills a ParseContext, which carries the settings, the
 * notes and the list of bound game keys from line to line; duplicate bindings are settled after
 * the last one. Saving builds the whole text with FormatSettings before a temporary file is begun,
 * then puts that file in the target's place. The value parsers and FormatSettings have to agree on
 * every key's spelling.
 */
#include "shell/settings_file.h"

#include <fcntl.h>
#include <ini.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "game/screen_state.h"
#include "kit/files/atomic_file.h"
#include "records/record_file.h"
#include "shell/home_folder.h"

namespace {

constexpr const char* kFileName = "settings.ini";
// A settings file is a few hundred bytes; anything past this is not one.
constexpr size_t kMaxFileSize = 64 * 1024;
// Read, write and enter for the owner, nothing for group or others.
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

// What went wrong while reading: the first problem is told, the rest counted.
struct Notes {
    std::string first;
    int more = 0;
    void add(const std::string& what) {
        if (first.empty()) first = what;
        else ++more;
    }
    // Three problems give the first one's text followed by "(and 2 more)"; none gives "", which
    // ParseSettings passes on as nothing wrong.
    std::string line() const {
        if (more == 0) return first;
        return first + " (and " + std::to_string(more) + " more)";
    }
};

// What OnValue gets through libinih's user pointer. The settings start as the defaults, so a key
// that the file leaves out keeps its default without further work.
struct ParseContext {
    PlayerSettings settings;
    Notes notes;
    const InputNames* names = nullptr;
    bool bound[kBindableCount] = {};  // game keys the file binds
};

// A line of [keys] or [pad]; true when it is one.
bool OnBinding(ParseContext& c, const char* section, const char* name, const char* value) {
    const bool keys = strcasecmp(section, "keys") == 0;
    if (!keys && strcasecmp(section, "pad") != 0) return false;
    // Still true, so that OnValue doesn't go on to report the line as an unknown setting.
    if (!c.names) return true;  // no window layer to name the keys: the defaults
    int index = -1;
    for (int i = 0; i < kBindableCount; ++i)
        if (strcasecmp(kBindableKeys[i].name, name) == 0) index = i;
    if (index < 0) {
        c.notes.add(std::string("unknown game key [") + section + "] " + name);
        return true;
    }
    Binding& b = c.settings.bindings.of[index];
    if (keys ? ParseKeyList(*c.names, value, b) : ParsePadList(*c.names, value, b)) {
        c.bound[index] = true;
    } else {
        // Taken afresh from the defaults, so the result doesn't depend on what a failed parse left
        // in b.
        b = Bindings().of[index];
        c.notes.add(std::string("cannot bind '") + value + "' to " + kBindableKeys[index].name + ", using its default");
    }
    return true;
}

// The result says whether the word was understood, not what it means: "off" stores false in out
// and returns true. Case is ignored, and out is untouched for an unknown word.
bool ParseBool(const char* v, bool& out) {
    for (const char* yes : {"yes", "true", "on", "1"})
        if (strcasecmp(v, yes) == 0) return out = true, true;
    for (const char* no : {"no", "false", "off", "0"})
        if (strcasecmp(v, no) == 0) return out = false, true;
    return false;
}

// Digits only, at most max.
bool ParseSmall(const char* v, int max, int& out) {
    if (!*v) return false;
    int n = 0;
    for (const char* p = v; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        n = n * 10 + (*p - '0');
        // Checked after every digit, so n can't overflow however long the text is: with max 32767
        // it never passes 327679 before the return.
        if (n > max) return false;
    }
    out = n;
    return true;
}

// Between steps is refused, not rounded: with steps of 10, "70" is taken and "75" is not.
bool ParseVolume(const char* v, int& out) {
    int n;
    if (!ParseSmall(v, kMaxVolume, n) || n % kVolumeStep != 0) return false;
    out = n;
    return true;
}

bool ParseScale(const char* v, int& out) {
    if (strcasecmp(v, "fit") == 0) return out = 0, true;
    int n;
    // 0 is the stored form of "fit", so a typed "0" is refused; the word is the one way to ask for
    // it.
    if (!ParseSmall(v, kMaxWindowScale, n) || n < 1) return false;
    out = n;
    return true;
}

// Where the window was kept: "auto" before the game first closed.
constexpr const char* kNoWindowPlace = "auto";
// Window sizes and places beyond any screen are no place to open at.
constexpr int kMaxWindowExtent = 32767;

// A number that may be negative (a place left of or above the first screen).
bool ParseSigned(const char* v, int& out) {
    const bool minus = *v == '-';
    int n;
    // A lone "-" leaves an empty string, which ParseSmall refuses. The limit holds for the digits,
    // so the range is -32767 to 32767.
    if (!ParseSmall(minus ? v + 1 : v, kMaxWindowExtent, n)) return false;
    out = minus ? -n : n;
    return true;
}

// "WIDTH x HEIGHT" or "X, Y": two numbers around a separator, spaces allowed.
bool ParsePair(const char* v, char separator, bool negative, int& a, int& b) {
    // Splits at the first separator. A second one stays in the right half and fails there as a
    // non-digit, so "1, 2, 3" is refused.
    const char* mid = std::strchr(v, separator);
    if (!mid) return false;
    auto trimmed = [](const char* from, const char* to) {
        while (from < to && *from == ' ') ++from;
        while (to > from && to[-1] == ' ') --to;
        return std::string(from, to);
    };
    const std::string first = trimmed(v, mid), second = trimmed(mid + 1, v + std::strlen(v));
    // The first number may already be stored when the second fails, which is why the callers pass
    // locals and copy them only on success.
    if (negative) return ParseSigned(first.c_str(), a) && ParseSigned(second.c_str(), b);
    return ParseSmall(first.c_str(), kMaxWindowExtent, a) && ParseSmall(second.c_str(), kMaxWindowExtent, b) &&
           a > 0 && b > 0;
}

bool ParseWindowSize(const char* v, WindowPlace& out) {
    // A width of 0 is the mark for no size kept; FormatSettings tests the width alone to write
    // "auto" again.
    if (strcasecmp(v, kNoWindowPlace) == 0) return out.width = out.height = 0, true;
    int w, h;
    if (!ParsePair(v, 'x', false, w, h)) return false;
    out.width = w, out.height = h;
    return true;
}

bool ParseWindowPlace(const char* v, WindowPlace& out) {
    if (strcasecmp(v, kNoWindowPlace) == 0) return out.placed = false, true;
    int x, y;
    if (!ParsePair(v, ',', true, x, y)) return false;
    out.placed = true, out.x = x, out.y = y;
    return true;
}

// The value is an index, so the count itself is already out of range.
bool ParseModeLine(const char* v, int& out) { return ParseSmall(v, kModeLineCount - 1, out); }
bool ParseMdColumn(const char* v, int& out) { return ParseSmall(v, kMdCount - 1, out); }

bool ParseLanguage(const char* v, Language& out) {
    for (const LanguageName& l : kLanguageNames)
        if (strcasecmp(v, l.name) == 0) return out = l.language, true;
    return false;
}

const char* NameOf(Language language) {
    for (const LanguageName& l : kLanguageNames)
        if (l.language == language) return l.name;
    // A language outside the table is written under the first entry's name, so the line in the
    // file always has a value.
    return kLanguageNames[0].name;
}

// A key's value, or its default when the value is bad.
template <typename T>
bool Set(T& field, T fallback, const char* value, bool (*parse)(const char*, T&)) {
    if (parse(value, field)) return true;
    field = fallback;
    return false;
}

// libinih's handler: 1 always, as a bad value is not a damaged file.
int OnValue(void* user, const char* section, const char* name, const char* value) {
    ParseContext& c = *static_cast<ParseContext*>(user);
    PlayerSettings& s = c.settings;
    const PlayerSettings d;
    auto is = [&](const char* sec, const char* key) {
        return strcasecmp(section, sec) == 0 && strcasecmp(name, key) == 0;
    };
    // Bindings go first because their names are looked up in kBindableKeys; the chain below knows
    // fixed names only and would count them as unknown.
    if (OnBinding(c, section, name, value)) return 1;
    bool ok = true;
    if (is("sound", "volume")) ok = Set(s.volumePercent, d.volumePercent, value, ParseVolume);
    else if (is("sound", "mute")) ok = Set(s.muted, d.muted, value, ParseBool);
    else if (is("sound", "music")) ok = Set(s.music, d.music, value, ParseBool);
    else if (is("window", "scale")) ok = Set(s.windowScale, d.windowScale, value, ParseScale);
    else if (is("window", "fullscreen")) ok = Set(s.fullscreen, d.fullscreen, value, ParseBool);
    else if (is("window", "whole_number_scaling")) ok = Set(s.wholeNumberScaling, d.wholeNumberScaling, value, ParseBool);
    else if (is("window", "size")) {
        // Size and place share one WindowPlace, so Set on the whole struct would lose the other
        // half. Each branch resets its own fields only.
        if (!(ok = ParseWindowSize(value, s.window))) s.window.width = s.window.height = 0;
    } else if (is("window", "place")) {
        if (!(ok = ParseWindowPlace(value, s.window))) s.window.placed = false;
    }
    else if (is("window", "reduce_flashing")) ok = Set(s.reduceFlashing, d.reduceFlashing, value, ParseBool);
    else if (is("game", "language")) ok = Set(s.language, d.language, value, ParseLanguage);
    else if (is("game", "race_your_best")) ok = Set(s.raceYourBest, d.raceYourBest, value, ParseBool);
    else if (is("game", "mode_line")) ok = Set(s.modeLine, d.modeLine, value, ParseModeLine);
    else if (is("game", "md_column")) ok = Set(s.mdIndex, d.mdIndex, value, ParseMdColumn);
    else {
        c.notes.add(std::string("unknown setting [") + section + "] " + name);
        return 1;
    }
    if (!ok) c.notes.add(std::string("bad value '") + value + "' for " + name + ", using its default");
    return 1;
}

// fgets over a memory buffer, for ini_parse_stream.
struct Reader {
    const char* p;
    const char* end;
};

// Keeps the fgets contract: at most num - 1 characters plus the terminator, the newline kept, null
// at the end. A line longer than the buffer is continued by the next call, as r.p stays where the
// copy stopped.
char* ReadLine(char* str, int num, void* stream) {
    Reader& r = *static_cast<Reader*>(stream);
    if (r.p >= r.end || num <= 1) return nullptr;
    int n = 0;
    while (r.p < r.end && n < num - 1) {
        const char c = *r.p++;
        str[n++] = c;
        if (c == '\n') break;
    }
    str[n] = 0;
    return str;
}

// mkdir -p, each new folder private to the user as config folders are.
bool MakeFolders(const std::string& folder) {
    if (folder.empty()) return true;
    // Makes each leading part in turn: "/home/a" gives "/home", then "/home/a". Starting at 1
    // skips the root slash, which would otherwise give an empty part.
    for (size_t i = 1; i <= folder.size(); ++i) {
        if (i < folder.size() && folder[i] != '/') continue;
        const std::string part = folder.substr(0, i);
        if (mkdir(part.c_str(), kFolderMode) != 0 && errno != EEXIST) return false;
    }
    // mkdir also reports EEXIST when a plain file has the name, so the loop alone doesn't prove
    // that the path is a folder.
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The game keys bound otherwise than by default, one line each.
std::string FormatBindings(const Bindings& bindings, const InputNames& names) {
    const Bindings defaults;
    std::string keys, pad;
    for (int i = 0; i < kBindableCount; ++i) {
        const Binding& b = bindings.of[i];
        const Binding& d = defaults.of[i];
        const std::string name = kBindableKeys[i].name;
        // Compared as formatted text, so a binding counts as changed only if its line in the file
        // would differ. Keys and pad are tested apart: changing one doesn't write the other.
        if (FormatKeyList(names, b) != FormatKeyList(names, d)) keys += name + " = " + FormatKeyList(names, b) + "\n";
        if (FormatPadList(names, b) != FormatPadList(names, d)) pad += name + " = " + FormatPadList(names, b) + "\n";
    }
    std::string t;
    if (!keys.empty()) t += "\n[keys]\n" + keys;
    if (!pad.empty()) t += "\n[pad]\n" + pad;
    return t;
}

// "/a/settings.ini" gives "/a", "/settings.ini" gives "/", and a bare file name gives ".", so the
// result is never empty.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string SettingsFilePath() {
    const std::string folder = ConfigFolder();
    return folder.empty() ? "" : folder + "/" + kFileName;
}

bool ParseSettings(const char* text, size_t size, PlayerSettings& out, std::string& note, const InputNames* names) {
    ParseContext c;
    c.names = names;
    note.clear();
    // Has to come before the parser, which works on C strings and would take a NUL for the end of
    // a line.
    if (size > 0 && std::memchr(text, 0, size)) {
        out = PlayerSettings{};
        note = "the file is damaged (not text); using the defaults";
        return false;
    }
    Reader r{text, text + size};
    const int error = ini_parse_stream(ReadLine, &r, OnValue, &c);
    // libinih returns the number of the first line it could not read. Values from other lines may
    // already be in c.settings, so they are dropped as a whole.
    if (error != 0) {
        out = PlayerSettings{};
        note = "line " + std::to_string(error) + " is damaged; using the defaults";
        return false;
    }
    // Needs the finished context, since a clash can lie between any two lines; c.bound tells the
    // bindings the file set from those still at their defaults.
    const std::string twice = SettleDuplicates(c.settings.bindings, c.bound);
    if (!twice.empty()) c.notes.add("a key bound twice; using the defaults of " + twice);
    out = c.settings;
    note = c.notes.line();
    return true;
}

std::string FormatSettings(const PlayerSettings& s, const InputNames* names) {
    auto yesNo = [](bool b) { return b ? "yes" : "no"; };
    std::string t = "# TORVEL's settings, written by the game when they change.\n";
    t += "[sound]\n";
    t += "volume = " + std::to_string(s.volumePercent) + "\n";
    t += std::string("mute = ") + yesNo(s.muted) + "\n";
    t += std::string("music = ") + yesNo(s.music) + "\n";
    t += "\n[window]\n";
    t += "scale = " + (s.windowScale == 0 ? std::string("fit") : std::to_string(s.windowScale)) + "\n";
    t += std::string("fullscreen = ") + yesNo(s.fullscreen) + "\n";
    t += std::string("whole_number_scaling = ") + yesNo(s.wholeNumberScaling) + "\n";
    const WindowPlace& w = s.window;
    // The same form ParsePair splits, as in "700 x 550"; the separator has to stay a lower-case x.
    t += "size = " + (w.width > 0 ? std::to_string(w.width) + " x " + std::to_string(w.height) : kNoWindowPlace) + "\n";
    t += "place = " + (w.placed ? std::to_string(w.x) + ", " + std::to_string(w.y) : kNoWindowPlace) + "\n";
    t += std::string("reduce_flashing = ") + yesNo(s.reduceFlashing) + "\n";
    t += "\n[game]\n";
    t += std::string("language = ") + NameOf(s.language) + "\n";
    t += std::string("race_your_best = ") + yesNo(s.raceYourBest) + "\n";
    t += "mode_line = " + std::to_string(s.modeLine) + "\n";
    t += "md_column = " + std::to_string(s.mdIndex) + "\n";
    if (names) t += FormatBindings(s.bindings, *names);
    return t;
}

PlayerSettings LoadSettingsFile(const std::string& path, std::string& note) {
    PlayerSettings settings;
    note.clear();
    if (path.empty()) {
        note = "no HOME or XDG_CONFIG_HOME to keep settings in; using the defaults";
        return settings;
    }
    // Without blocking, and only a regular file: a named pipe or a device in
    // its place must not hold the start.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        note = errno == ENOENT ? path + " does not exist yet; using the defaults"
                               : "cannot read " + path + ": " + std::strerror(errno) + "; using the defaults";
        return settings;
    }
    struct stat st;
    // Asked of the open descriptor, not the path, so the file checked is the very one read below.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        note = "cannot read " + path + ": not a regular file; it is ignored and the defaults are used";
        return settings;
    }
    // From here f owns fd and fclose closes both; on the paths before that, fd is closed by hand.
    FILE* f = fdopen(fd, "rb");
    if (!f) {
        close(fd);
        note = "cannot read " + path + ": " + std::strerror(errno) + "; using the defaults";
        return settings;
    }
    // One byte more than allowed, so that a full read shows an oversized file: 65536 bytes pass,
    // 65537 or more are refused.
    std::string text(kMaxFileSize + 1, '\0');
    const size_t got = std::fread(&text[0], 1, text.size(), f);
    const bool failed = std::ferror(f) != 0;
    // Kept at once, as fclose may overwrite errno before the note is made.
    const int readError = errno;
    std::fclose(f);
    if (failed) {
        note = "cannot read " + path + ": " + std::strerror(readError) + "; using the defaults";
        return settings;
    }
    if (got > kMaxFileSize) {
        note = path + " is too large to be a settings file; using the defaults";
        return settings;
    }
    std::string parseNote;
    // The result can be ignored: for damaged text settings already holds the defaults, and
    // parseNote says why.
    ParseSettings(text.data(), got, settings, parseNote, CurrentInputNames());
    if (!parseNote.empty()) note = path + ": " + parseNote;
    return settings;
}

bool SaveSettingsFile(const std::string& path, const PlayerSettings& settings, std::string& note) {
    note.clear();
    if (path.empty()) {
        note = "no HOME or XDG_CONFIG_HOME to keep settings in";
        return false;
    }
    const std::string folder = FolderOf(path);
    // Comes before the temporary file, which is made beside the target and needs the folder to
    // exist.
    if (!MakeFolders(folder)) {
        note = "cannot make the folder " + folder + ": " + std::strerror(errno);
        return false;
    }
    // A symbolic link (a dotfiles folder) is saved through: its target is
    // replaced and the link stays.
    char target[PATH_MAX];
    if (!RecordFileTarget(path.c_str(), target, sizeof target)) {
        note = "cannot save " + path + ": " + std::strerror(errno);
        return false;
    }
    char temp[PATH_MAX];
    const std::string text = FormatSettings(settings, CurrentInputNames());
    const int fd = AtomicFileBegin(target, kFileMode, temp, sizeof temp);
    if (fd < 0 || !WriteWhole(fd, text.data(), text.size())) {
        // Saved before the discard, whose own calls could change errno. With fd below 0 no file
        // was begun, so there is nothing to discard.
        const int error = errno;
        if (fd >= 0) AtomicFileDiscard(fd, temp);
        note = "cannot save " + path + ": " + std::strerror(error);
        return false;
    }
    if (!AtomicFileCommit(fd, temp, target)) {
        note = "cannot save " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
