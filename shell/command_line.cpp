/*
 * Turns the program's arguments into one CommandLine, or into a one-line reason why they are
 * refused. Each argument is looked up by name, its value is checked and stored in a local
 * CommandLine, and a seen flag per option records what was given. Only when all arguments are read
 * are the flags checked against each other, so the order of options does not matter. The run mode
 * is chosen last, and the caller's structure is written only on success.
 */
#include "shell/command_line.h"

#include <cstring>

#include "kit/backends/key_script.h"

const char kUsage[] =
    "usage: torvel [--lang en|ja] [--record-keys FILE [--seed S] [--now \"YYYY-MM-DD hh:mm:ss\"]]\n"
    "       torvel --headless --frames N [--keys FILE] [--seed S] [--now \"YYYY-MM-DD hh:mm:ss\"]\n"
    "              [--trace FILE] [--trace-only NAME,NAME,...] [--lang en|ja]\n"
    "              [--audio-out FILE.wav]\n"
    "       torvel [--headless [--trace FILE] [--trace-only NAMES] [--audio-out FILE.wav]] --replay FILE\n"
    "       torvel --verify FILE\n"
    "       torvel --where\n"
    "       torvel --help\n";

// Plain text that must be kept in step by hand: the defaults repeat those in CommandLine, and the
// exit codes repeat the kExit constants. 800 samples at 48 kHz make 60 frames a second, so a sound
// started in frame 3 begins at sample 2400, or 0.05 seconds.
const char kHelp[] =
    "\n"
    "Without options the game opens its window and plays.\n"
    "\n"
    "  --where             print the folders and files the game uses, then exit\n"
    "  --record-keys FILE  play in the window and, when it is closed, write every key\n"
    "                      held and every wheel turn by frame to FILE, headed by the\n"
    "                      options that replay it (seed, start time, frame count)\n"
    "  --headless          run the game without window or sound device, as fast as\n"
    "                      possible; the clock advances 16666 microseconds per frame\n"
    "  --frames N          run N iterations of the frame loop, then exit 0\n"
    "  --keys FILE         keys to hold: lines 'FIRST LAST KEY' (frames inclusive, frame 1\n"
    "                      is the first) and 'FRAME WHEEL NOTCHES'; '#' starts a comment;\n"
    "                      KEY is one of BACK W E R RETURN LCONTROL G B M SPACE RCONTROL\n"
    "                      UP LEFT RIGHT DOWN\n"
    "  --seed S            seed of the random numbers (default 1)\n"
    "  --now TIME          local date and time at frame 0 (default \"2026-01-01 00:00:00\")\n"
    "  --lang en|ja        the game's texts in English or Japanese for this start; the\n"
    "                      window game keeps its language in its settings file, the\n"
    "                      headless run prints Japanese unless this says otherwise\n"
    "  --trace FILE        write one line per kit call, each starting with its frame\n"
    "                      number; '-' is standard output\n"
    "  --trace-only NAMES  keep only these kinds: Scene PlaySound StopSound SetSoundVolume\n"
    "                      SetSoundFrequency PrintTextWithFont PrintText DrawImage\n"
    "                      DrawImageRotated DrawImagePivotScaled DrawSegment DrawRect\n"
    "                      SetBlendMode SaveDrawScreen RecordFileWrite\n"
    "  --audio-out FILE    mix every sound the game plays into a 48 kHz stereo WAV,\n"
    "                      800 samples per frame: a sound started in frame N begins\n"
    "                      at sample 800*N\n"
    "  --replay FILE       watch a replay file (replays/ in the home folder keeps each\n"
    "                      mode's best run) in a window, or with --headless play it\n"
    "                      from its first frame with no window (no --frames needed)\n"
    "  --verify FILE       replay a file headless as fast as possible and print its\n"
    "                      mode, the distance reached and whether it matches the\n"
    "                      file; exit 0 only on a match, 1 when not, 2 when unreadable\n"
    "\n"
    "Bad arguments or a bad keys file exit with code 2 before anything runs.\n"
    "Records in use by another game, or there but unreadable, exit with code 1\n"
    "before anything runs. Records still failing to save when a window game ends\n"
    "are written to a rescue file (its path is printed) and it exits with code 3.\n";

namespace {

// The values index both kOptionNames and the seen flags, so they run from 0 without gaps and
// OptCount stays last.
enum OptionId {
    OptFrames,
    OptKeys,
    OptSeed,
    OptNow,
    OptTrace,
    OptTraceOnly,
    OptRecordKeys,
    OptLang,
    OptAudioOut,
    OptReplay,
    OptVerify,
    OptCount
};

// Same order as OptionId. A list that is too short would still compile and leave null pointers at
// its end, which FindOption would then compare with.
const char* const kOptionNames[OptCount] = {"--frames", "--keys",        "--seed", "--now",       "--trace",
                                            "--trace-only", "--record-keys", "--lang", "--audio-out", "--replay",
                                            "--verify"};

// Matches whole names only, so --trace is not mistaken for --trace-only. Options without a value,
// such as --headless, are not in the table and give -1.
int FindOption(const std::string& name) {
    for (int i = 0; i < OptCount; ++i)
        if (name == kOptionNames[i]) return i;
    return -1;
}

// Digits only, at most max.
bool ParseWhole(const std::string& text, uint64_t max, uint64_t& out) {
    // Without this an empty text would pass as 0.
    if (text.empty()) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const uint64_t digit = uint64_t(c - '0');
        // Tests before multiplying, so v can neither exceed max nor wrap. With max 1000000000 and
        // v 100000000, a digit 0 passes (limit 100000000) but a digit 1 is refused (limit
        // 99999999). max must be at least 9, or the subtraction itself wraps.
        if (v > (max - digit) / 10) return false;
        v = v * 10 + digit;
    }
    out = v;
    return true;
}

// Collects the comma-separated names into one bit mask, starting from 0 so that the names replace
// the default of all kinds. For "Scene,DrawRect" the comma is at 5 and the next name starts at 6.
// A trailing comma leaves an empty last name, which is an error.
bool ParseTraceKinds(const std::string& list, unsigned& mask, std::string& error) {
    mask = 0;
    size_t start = 0;
    for (;;) {
        const size_t comma = list.find(',', start);
        const std::string name = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const unsigned kind = name.empty() ? 0 : TraceKindByName(name.c_str());
        if (kind == 0) {
            error = name.empty() ? "--trace-only has an empty name" : "unknown trace kind '" + name + "'";
            return false;
        }
        mask |= kind;
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

// Checks and stores one value. Options with a parsed value return from inside the switch; the rest
// fall through and are treated as file names. A new option therefore needs its own case or an
// assignment below, or its value is accepted and dropped.
bool ApplyOption(int id, const std::string& value, CommandLine& cl, std::string& error) {
    const std::string name = kOptionNames[id];
    uint64_t whole = 0;
    switch (id) {
        case OptFrames:
            if (!ParseWhole(value, kMaxHeadlessFrames, whole)) {
                error = "--frames needs a whole number from 0 to " + std::to_string(kMaxHeadlessFrames) +
                        ", not '" + value + "'";
                return false;
            }
            // The cast loses nothing: the limit of 1000000000 fits even a 32-bit long.
            cl.frames = long(whole);
            return true;
        case OptSeed:
            if (!ParseWhole(value, UINT64_MAX, whole)) {
                error = "--seed needs a whole number from 0 to 18446744073709551615, not '" + value + "'";
                return false;
            }
            cl.seed = whole;
            // Kept apart from the value, because a given seed of 1 looks the same as the default.
            cl.hasSeed = true;
            return true;
        case OptNow:
            if (!ParseDateTime(value.c_str(), cl.now)) {
                error = "--now needs a date and time \"YYYY-MM-DD hh:mm:ss\", not '" + value + "'";
                return false;
            }
            cl.hasNow = true;
            return true;
        case OptTraceOnly: return ParseTraceKinds(value, cl.traceMask, error);
        case OptLang:
            for (const LanguageName& l : kLanguageNames)
                if (value == l.name) {
                    cl.language = l.language;
                    cl.hasLanguage = true;
                    return true;
                }
            // The accepted names come from kLanguageNames, but this message is fixed text and has
            // to follow changes to that table.
            error = "--lang needs en or ja, not '" + value + "'";
            return false;
        default: break;
    }
    // Reached by "--keys=" or by an empty quoted argument.
    if (value.empty()) {
        error = name + " needs a file name";
        return false;
    }
    if (id == OptKeys) cl.keysFile = value;
    if (id == OptTrace) cl.traceFile = value;
    if (id == OptRecordKeys) cl.recordFile = value;
    if (id == OptAudioOut) cl.audioFile = value;
    // Both options can share the field because CheckCombination refuses them together; the run
    // mode tells which one was meant.
    if (id == OptReplay || id == OptVerify) cl.replayFile = value;
    return true;
}

// The options that only make sense together.
bool CheckCombination(bool headless, const bool seen[OptCount], std::string& error) {
    const bool recording = seen[OptRecordKeys];
    // A replay file gives its own start, keys and length.
    for (int replay : {OptReplay, OptVerify}) {
        if (!seen[replay]) continue;
        for (int id = 0; id < OptCount; ++id) {
            // Everything not listed here is refused, so a new option is barred from replays until
            // it is added. "--replay FILE --seed 5" fails with "--seed cannot be combined with
            // --replay".
            const bool fits = id == replay || id == OptLang ||
                              (replay == OptReplay && (id == OptTrace || id == OptTraceOnly || id == OptAudioOut));
            if (seen[id] && !fits) {
                error = std::string(kOptionNames[id]) + " cannot be combined with " + kOptionNames[replay];
                return false;
            }
        }
        // --headless has no OptionId and so escapes the loop above.
        if (replay == OptVerify && headless) {
            error = "--verify always runs headless; it takes no --headless";
            return false;
        }
        if (!headless)
            for (int id : {OptTrace, OptTraceOnly, OptAudioOut})
                if (seen[id]) {
                    error = std::string(kOptionNames[id]) + " needs --headless";
                    return false;
                }
        if (seen[OptTraceOnly] && !seen[OptTrace]) {
            error = "--trace-only needs --trace";
            return false;
        }
        // Returns before the rules below, which would otherwise demand --frames for a headless
        // replay.
        return true;
    }
    // Comes before the --frames check, so that this pair is reported as a conflict instead of
    // asking for a frame count first.
    if (headless && recording) {
        error = "--record-keys plays in the window; it cannot be combined with --headless";
        return false;
    }
    // After this a headless run without a replay has a frame count of 0 or more; the default -1
    // remains only for other runs.
    if (headless && !seen[OptFrames]) {
        error = "--headless needs --frames N";
        return false;
    }
    for (int id : {OptFrames, OptKeys, OptTrace, OptTraceOnly, OptAudioOut})
        if (seen[id] && !headless) {
            error = std::string(kOptionNames[id]) + " needs --headless";
            return false;
        }
    // A recorded window game may fix its seed and start time too; a plain window game takes
    // neither.
    for (int id : {OptSeed, OptNow})
        if (seen[id] && !headless && !recording) {
            error = std::string(kOptionNames[id]) + " needs --headless or --record-keys";
            return false;
        }
    if (seen[OptTraceOnly] && !seen[OptTrace]) {
        error = "--trace-only needs --trace";
        return false;
    }
    return true;
}

}  // namespace

// On false, error holds the reason and out is unchanged; on true, error is unchanged. argv[0] is
// skipped.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& out, std::string& error) {
    CommandLine cl;
    // Searched for ahead of everything else, so help is given even when other arguments are wrong
    // or when it stands where a value belongs.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            cl.mode = RunMode::Help;
            out = cl;
            return true;
        }
    // Accepted only as the sole argument. Beside others it reaches the loop below and is refused
    // as unknown.
    if (argc == 2 && std::strcmp(argv[1], "--where") == 0) {
        cl.mode = RunMode::Where;
        out = cl;
        return true;
    }

    bool headless = false;
    bool seen[OptCount] = {};
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        std::string value;
        const size_t equals = name.find('=');
        // Splits at the first equals sign, so "--keys=a=b.txt" gives the value "a=b.txt". This
        // form also allows a value that begins with two dashes.
        const bool inlineValue = name.compare(0, 2, "--") == 0 && equals != std::string::npos;
        if (inlineValue) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        // "--headless=1" does not match here and ends as an unknown argument.
        if (name == "--headless" && !inlineValue) {
            if (headless) {
                error = "--headless given twice";
                return false;
            }
            headless = true;
            continue;
        }
        const int id = FindOption(name);
        if (id < 0) {
            error = "unknown argument '" + std::string(argv[i]) + "'";
            return false;
        }
        // One dash is allowed, so "--trace -" works; "--seed -5" gets through as well and is then
        // refused by ParseWhole.
        if (!inlineValue) {
            // The next option is not taken for a missing value.
            if (i + 1 >= argc || std::strncmp(argv[i + 1], "--", 2) == 0) {
                error = name + " needs a value";
                return false;
            }
            value = argv[++i];
        }
        // A repeated option is an error, not a case of the last one winning, and is caught before
        // its value overwrites the first.
        if (seen[id]) {
            error = name + " given twice";
            return false;
        }
        seen[id] = true;
        if (!ApplyOption(id, value, cl, error)) return false;
    }
    if (!CheckCombination(headless, seen, error)) return false;
    // A replay watched in a window keeps RunMode::Window, and with --headless it gets
    // RunMode::Headless; in both cases a non-empty replayFile marks it as a replay.
    if (seen[OptVerify]) cl.mode = RunMode::Verify;
    else if (headless) cl.mode = RunMode::Headless;
    else if (seen[OptRecordKeys]) cl.mode = RunMode::RecordKeys;
    out = cl;
    return true;
}
