// The settings file: defaults for missing, unreadable and damaged files and
// for bad values, a round trip of every setting, atomic saving, where the
// file lives, and --lang over the file for one start without being saved.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "kit/core/kit_state.h"
#include "kit/desktop/language.h"
#include "shell/command_line.h"
#include "shell/kept_place.h"
#include "shell/kept_settings.h"
#include "shell/settings_file.h"
#include "tests/support/game_fixture.h"
#include "tests/support/headless_process.h"
#include "kit/core/settings_in_force.h"

namespace {

namespace fs = std::filesystem;

// Checks settings at three levels: text through ParseSettings, files through SaveSettingsFile and
// LoadSettingsFile, and the running game, where UseKeptSettings puts the file in force and later
// changes flow back to it. Same compares what survives a save, so it skips the window's x and y
// unless the window is placed. Changed supplies values away from the defaults, which makes a lost
// or leaked field visible. Settings in force, the change handler and environment variables outlive
// a single test, so the tests that touch them put them back.
bool Same(const PlayerSettings& a, const PlayerSettings& b) {
    return a.volumePercent == b.volumePercent && a.muted == b.muted && a.music == b.music &&
           a.windowScale == b.windowScale && a.fullscreen == b.fullscreen &&
           a.wholeNumberScaling == b.wholeNumberScaling && a.language == b.language &&
           a.window.width == b.window.width && a.window.height == b.window.height &&
           a.window.placed == b.window.placed && (!a.window.placed || (a.window.x == b.window.x && a.window.y == b.window.y)) &&
           a.reduceFlashing == b.reduceFlashing && a.modeLine == b.modeLine && a.mdIndex == b.mdIndex;
}

PlayerSettings Changed() {
    PlayerSettings s;
    s.volumePercent = 30;
    s.muted = true;
    s.music = false;
    s.windowScale = 3;
    s.fullscreen = true;
    s.wholeNumberScaling = true;
    s.language = Language::English;
    s.window = {900, 640, true, -1280, 45};
    s.reduceFlashing = true;
    s.modeLine = 11;
    s.mdIndex = 3;
    return s;
}

// Returns the settings even when ok is false, so a test can see what a refused text leaves behind.
PlayerSettings Parse(const std::string& text, bool& ok, std::string& note) {
    PlayerSettings s = Changed();  // whatever was there must not leak through
    ok = ParseSettings(text.data(), text.size(), s, note);
    return s;
}

// Sets an environment variable for a test and restores it after.
class EnvScope {
public:
    // A null value unsets the variable, which is a different case from setting it to an empty
    // string. Only the name's pointer is kept, so the name must outlive the scope; string literals
    // do.
    EnvScope(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        // Copied before the change below, because setenv and unsetenv may invalidate the pointer
        // getenv returned.
        if (had_) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~EnvScope() {
        // had_ tells a variable that was empty from one that was not set, which old_ alone could
        // not.
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

TEST(SettingsFile, DamagedTextGivesAllTheDefaultsAndANote) {
    // The explicit lengths keep the bytes after a NUL, where building from a plain literal would
    // stop. In the NUL case, 8 bytes of section line, 12 of volume line, the NUL and a newline
    // make 22.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"a line without '='", "[sound]\nvolume = 30\nthis is not a setting\n"},
        {"an unclosed section", "[sound\nvolume = 30\n"},
        {"a NUL byte", std::string("[sound]\nvolume = 30\n\0\n", 22)},
        {"binary junk", std::string("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR", 16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool ok = true;
        std::string note;
        const PlayerSettings s = Parse(c.text, ok, note);
        EXPECT_FALSE(ok);
        // Damage discards the whole text: even the valid volume = 30 ahead of the bad line must
        // not be taken over.
        EXPECT_TRUE(Same(s, PlayerSettings{}));
        EXPECT_FALSE(note.empty());
        EXPECT_EQ(note.find('\n'), std::string::npos) << note;
    }
}

TEST(SettingsFile, ABadValueGivesOnlyThatKeyItsDefault) {
    // Some of these are near misses: 55 is within 0 to 100 but not a step of ten, 1e2 would be 100
    // if read as a floating-point number, and 40000 is above the largest side, 32767.
    const struct {
        const char* line;
        const char* section;
    } cases[] = {
        {"volume = 55", "sound"},   {"volume = 110", "sound"}, {"volume = -10", "sound"},
        {"volume = ", "sound"},     {"volume = 1e2", "sound"}, {"mute = maybe", "sound"},
        {"scale = 5", "window"},    {"scale = 0", "window"},   {"scale = 2x", "window"},
        {"fullscreen = 2", "window"}, {"language = fr", "game"},
        {"size = 0 x 550", "window"}, {"size = 700", "window"}, {"size = 700 x 40000", "window"},
        {"place = 10", "window"},    {"place = x, 5", "window"}, {"place = 5, --3", "window"},
        {"mode_line = 12", "game"}, {"mode_line = -1", "game"}, {"md_column = 4", "game"},
        {"reduce_flashing = sometimes", "window"},
    };
    const std::string good =
        "[sound]\nvolume = 30\nmute = yes\n[window]\nscale = 3\nfullscreen = on\nsize = 800 x 600\nplace = -20, 40\n"
        "[game]\nlanguage = en\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        bool ok = false;
        std::string note;
        // The bad line follows the good ones in a reopened section, so the later line decides.
        // With volume = 30 and then volume = 110 the result must be the default 100, not the
        // earlier 30.
        const PlayerSettings s = Parse(good + "[" + c.section + "]\n" + c.line + "\n", ok, note);
        EXPECT_TRUE(ok);
        EXPECT_NE(note.find("bad value"), std::string::npos) << note;
        // The bad key is back at its default, the good ones stay.
        const std::string key = std::string(c.line).substr(0, std::string(c.line).find(' '));
        EXPECT_EQ(s.volumePercent, key == "volume" ? 100 : 30);
        EXPECT_EQ(s.muted, key != "mute");
        EXPECT_EQ(s.windowScale, key == "scale" ? 0 : 3);
        EXPECT_EQ(s.fullscreen, key != "fullscreen");
        EXPECT_EQ(s.language, key == "language" ? Language::Japanese : Language::English);
        // A bad size leaves the place alone, and a bad place the size.
        EXPECT_EQ(s.window.width, key == "size" ? 0 : 800);
        // A size counts as a whole: "0 x 550" has a usable height, yet the height goes back to 0
        // together with the width.
        EXPECT_EQ(s.window.height, key == "size" ? 0 : 600);
        EXPECT_EQ(s.window.placed, key != "place");
        // Without a place, x has no meaning, so it is not checked then.
        if (key != "place") {
            EXPECT_EQ(s.window.x, -20);
        }
    }
}

TEST(SettingsFile, ANoteIsOneLineCountingTheRest) {
    bool ok = false;
    std::string note;
    // Three complaints come from this text: volume 7, the unknown key loudness and scale huge. The
    // first is quoted and the other two are counted, and ok stays true because no line is damaged.
    Parse("[sound]\nvolume = 7\nloudness = 3\n[window]\nscale = huge\n", ok, note);
    EXPECT_TRUE(ok);
    EXPECT_NE(note.find("'7'"), std::string::npos) << note;
    EXPECT_NE(note.find("and 2 more"), std::string::npos) << note;
    // Blank lines, comments, indentation, a capital in the key and missing spaces around '=' are
    // all accepted. The same note is passed again, so its earlier text must be cleared too.
    Parse("; written by hand\n\n[sound]\n  Volume=40 ; quieter\n", ok, note);
    EXPECT_TRUE(ok);
    EXPECT_EQ(note, "");
}

TEST(SettingsFile, EveryValueOfEverySettingSurvivesARoundTrip) {
    TempWorkFolder folder(false);
    // Neither config nor torvel exists yet, so the first save has to make both folders.
    const std::string path = folder.path() + "/config/torvel/settings.ini";
    std::vector<PlayerSettings> all = {PlayerSettings{}, Changed()};
    // The comma joins both steps into one loop body: append the defaults, then change a single
    // field of the new entry.
    for (int v = 0; v <= 100; v += 10) all.push_back(PlayerSettings{}), all.back().volumePercent = v;
    for (int w = 0; w <= 4; ++w) all.push_back(PlayerSettings{}), all.back().windowScale = w;
    // A window placed at 0, 0 must stay distinct from one without a place, whose coordinates are
    // also 0.
    all.push_back(PlayerSettings{}), all.back().window = {175, 137, true, 0, 0};
    // The far ends of the range: sides and coordinates of 32767, and -32767 to the left.
    all.push_back(PlayerSettings{}), all.back().window = {32767, 32767, true, -32767, 32767};
    all.push_back(PlayerSettings{}), all.back().window = {1400, 1100, false, 0, 0};
    for (int l = 0; l < 12; ++l) all.push_back(PlayerSettings{}), all.back().modeLine = l;
    for (int m = 0; m < 4; ++m) all.push_back(PlayerSettings{}), all.back().mdIndex = m;
    for (const PlayerSettings& s : all) {
        std::string note;
        ASSERT_TRUE(SaveSettingsFile(path, s, note)) << note;
        EXPECT_EQ(note, "");
        const PlayerSettings back = LoadSettingsFile(path, note);
        EXPECT_EQ(note, "") << FormatSettings(s);
        EXPECT_TRUE(Same(back, s)) << FormatSettings(s);
    }
    // The folders made for it are the user's own.
    struct stat st;
    ASSERT_EQ(stat((folder.path() + "/config/torvel").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(SettingsFile, AMissingOrUnreadableFileGivesTheDefaultsAndANote) {
    TempWorkFolder folder(false);
    std::string note;
    EXPECT_TRUE(Same(LoadSettingsFile(folder.path() + "/none/settings.ini", note), PlayerSettings{}));
    EXPECT_NE(note.find("does not exist"), std::string::npos) << note;

    // A folder where the file should be cannot be read as one, even by root.
    fs::create_directory(folder.path() + "/settings.ini");
    EXPECT_TRUE(Same(LoadSettingsFile(folder.path() + "/settings.ini", note), PlayerSettings{}));
    // For a folder the note needs this phrase as well as the "not a regular file" that the safety
    // test looks for.
    EXPECT_NE(note.find("cannot read"), std::string::npos) << note;

    WriteTextFile("big.ini", std::string(100000, '#'));
    EXPECT_TRUE(Same(LoadSettingsFile(folder.path() + "/big.ini", note), PlayerSettings{}));
    EXPECT_NE(note.find("too large"), std::string::npos) << note;
}

// A failed save leaves the old file whole and no temporary file beside it.
TEST(SettingsFile, AFailedSaveLeavesTheOldFileAndNoTemporaryFile) {
    TempWorkFolder folder(false);
    const std::string path = folder.path() + "/settings.ini";
    std::string note;
    ASSERT_TRUE(SaveSettingsFile(path, PlayerSettings{}, note));
    const std::string old = folder.read("settings.ini");

    // The file size limit makes the write itself fail half-way (root too).
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    // By default SIGXFSZ ends the process when a write passes the size limit. Ignored, it lets the
    // write fail with an error that the save can report.
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit limit{}, saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    limit = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards.
    limit.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &limit);
    // The result is held back until the limit is restored, since the limit covers the whole
    // process and could also cut off test output going to a file.
    const bool saved16 = SaveSettingsFile(path, Changed(), note);
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_FALSE(saved16);
    EXPECT_NE(note.find("cannot save"), std::string::npos) << note;
    EXPECT_EQ(folder.read("settings.ini"), old);

    // The rename fails when a folder stands in the file's place.
    const std::string blocked = folder.path() + "/blocked.ini";
    fs::create_directories(blocked + "/inside");
    EXPECT_FALSE(SaveSettingsFile(blocked, Changed(), note));
    EXPECT_TRUE(fs::is_directory(blocked + "/inside"));

    // The folder cannot be made where a file stands.
    WriteTextFile("plain", "x");
    EXPECT_FALSE(SaveSettingsFile(folder.path() + "/plain/torvel/settings.ini", Changed(), note));
    EXPECT_NE(note.find("cannot make the folder"), std::string::npos) << note;

    // The exact list of names shows up a leftover temporary file whatever it is called. It is
    // sorted because directory iteration has no fixed order.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"blocked.ini", "plain", "settings.ini"}));
}

TEST(SettingsFile, ItLivesInTheUsersConfigFolder) {
    const struct {
        const char* xdg;
        const char* home;
        const char* path;
    } cases[] = {
        {"/cfg", "/home/a", "/cfg/torvel/settings.ini"},
        {nullptr, "/home/a", "/home/a/.config/torvel/settings.ini"},
        {"", "/home/a", "/home/a/.config/torvel/settings.ini"},
        {"relative/cfg", "/home/a", "/home/a/.config/torvel/settings.ini"},  // not absolute: ignored
        {nullptr, nullptr, nullptr},  // the password database's home
    };
    const passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    for (const auto& c : cases) {
        // Both scopes end with each pass of the loop, so no case sees the variables of the one
        // before.
        EnvScope xdg("XDG_CONFIG_HOME", c.xdg);
        EnvScope home("HOME", c.home);
        EXPECT_EQ(SettingsFilePath(), c.path ? c.path : std::string(user->pw_dir) + "/.config/torvel/settings.ini");
    }
}

// ---- the window game keeps its settings; --lang holds for one start ----

class KeptSettingsTest : public ::testing::Test {
protected:
    TempWorkFolder folder;  // with data/, so the game gets as far as its window
    // Must be declared after folder, whose path it uses. Members are destroyed in reverse order,
    // so the variable is restored before the folder object goes.
    EnvScope xdg{"XDG_CONFIG_HOME", folder.path().c_str()};
    std::string path = folder.path() + "/torvel/settings.ini";

    // Settings and handler belong to the process, not to the fixture; left in place, they would
    // reach the next test.
    void TearDown() override { KitApplySettings(PlayerSettings{}), KitOnSettingsChanged(nullptr, nullptr); }

    static CommandLine Lang(const char* language) {
        const char* argv[] = {"torvel", "--lang", language};
        CommandLine cl;
        std::string error;
        // With a null language the count is 1, so the parser sees the program name alone and never
        // reaches the null entry.
        EXPECT_TRUE(ParseCommandLine(language ? 3 : 1, argv, cl, error)) << error;
        return cl;
    }
    // Reads the disk on each call, so checks made through it are about what was saved, not what is
    // in force.
    PlayerSettings InFile() {
        std::string note;
        return LoadSettingsFile(path, note);
    }
};

TEST_F(KeptSettingsTest, TheFileIsPutInForceAndEveryChangeIsSaved) {
    std::string note;
    PlayerSettings s = Changed();
    s.language = Language::Japanese;
    ASSERT_TRUE(SaveSettingsFile(path, s, note));
    UseKeptSettings(Lang(nullptr));
    EXPECT_TRUE(Same(KitCurrentSettings(), s));
    EXPECT_EQ(KitLanguage(), Language::Japanese);

    s.volumePercent = 80;
    // Stands for a change made by the player. The file is read right after it, so the save must be
    // done when the call returns.
    KitSettingsChangedInWindow(s);
    EXPECT_EQ(InFile().volumePercent, 80);
}

TEST_F(KeptSettingsTest, LangHoldsForThisStartOnlyUntilThePlayerChangesTheLanguage) {
    UseKeptSettings(Lang("en"));
    EXPECT_EQ(KitLanguage(), Language::English);
    EXPECT_FALSE(fs::exists(path)) << "nothing is saved before a change";

    PlayerSettings s = KitCurrentSettings();
    s.muted = true;
    // The override is in force here, yet a change to another setting must write the language from
    // before it, Japanese, and not English.
    KitSettingsChangedInWindow(s);
    EXPECT_TRUE(InFile().muted);
    EXPECT_EQ(InFile().language, Language::Japanese) << "--lang en is not kept";

    s.language = Language::Japanese;  // chosen in the window: kept
    KitSettingsChangedInWindow(s);
    s.language = Language::English;
    // Going to Japanese and back makes English the player's own choice, so it is saved although it
    // equals the --lang value.
    KitSettingsChangedInWindow(s);
    EXPECT_EQ(InFile().language, Language::English);
}

TEST_F(KeptSettingsTest, TheHeadlessRunIgnoresTheFile) {
    std::string note;
    ASSERT_TRUE(SaveSettingsFile(path, Changed(), note));
    UseHeadlessSettings(Lang(nullptr));
    EXPECT_TRUE(Same(KitCurrentSettings(), PlayerSettings{}));
    UseHeadlessSettings(Lang("en"));
    EXPECT_EQ(KitLanguage(), Language::English);
    PlayerSettings s = KitCurrentSettings();
    s.volumePercent = 10;
    KitSettingsChangedInWindow(s);
    // The file still has volume 30, not the 10 just set: a headless run neither reads nor writes
    // it.
    EXPECT_TRUE(Same(InFile(), Changed()));
}

TEST(SettingsCommandLine, LangTakesEnOrJaInEveryMode) {
    // The value is case-sensitive, and a repeated --lang is refused even when both values are
    // valid.
    const struct {
        std::vector<const char*> args;
        bool ok;
        Language language;
    } cases[] = {
        {{"--lang", "en"}, true, Language::English},
        {{"--lang=ja"}, true, Language::Japanese},
        {{"--headless", "--frames", "1", "--lang", "en"}, true, Language::English},
        {{"--record-keys", "k.keys", "--lang", "en"}, true, Language::English},
        {{"--lang", "EN"}, false, Language::Japanese},
        {{"--lang", "de"}, false, Language::Japanese},
        {{"--lang"}, false, Language::Japanese},
        {{"--lang", "en", "--lang", "ja"}, false, Language::Japanese},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv = {"torvel"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        CommandLine cl;
        std::string error;
        SCOPED_TRACE(c.args.size() > 1 ? c.args[c.args.size() - 1] : c.args[0]);
        // No null pointer closes this argv, so the parser must go by the count.
        EXPECT_EQ(ParseCommandLine(int(argv.size()), argv.data(), cl, error), c.ok) << error;
        if (c.ok) {
            EXPECT_TRUE(cl.hasLanguage);
            EXPECT_EQ(cl.language, c.language);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

// A damaged settings file never stops the window game: the defaults are in
// force and one note says why, told once the game runs; a game that cannot
// start at all says only that.
TEST_F(KeptSettingsTest, ADamagedFileGivesTheDefaultsAndOneNoteOnceStarted) {
    fs::create_directories(folder.path() + "/torvel");
    // The unclosed section is the third line, which is the number the note must give.
    WriteTextFile("torvel/settings.ini", "[sound]\nvolume = 30\n[window\n");
    UseKeptSettings(Lang(nullptr));
    EXPECT_TRUE(Same(KitCurrentSettings(), PlayerSettings{}));
    testing::internal::CaptureStderr();
    TellKeptSettingsNote();
    // The second call must print nothing; the count of one newline below checks that.
    TellKeptSettingsNote();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("torvel: settings: ", 0), 0u) << err;
    EXPECT_NE(err.find("line 3 is damaged"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

    // Without a display the start fails while the settings file is still damaged, so a settings
    // note told too early would show up as a second line.
    EnvScope display("DISPLAY", nullptr);
    EnvScope wayland("WAYLAND_DISPLAY", nullptr);
    EnvScope driver("SDL_VIDEODRIVER", "dummy");
    const ProcessResult r = RunTorvel({});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("torvel: no display found: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

}  // namespace

// The mode select's place: given back at the start of the window game, and
// kept once the player leaves the mode select with it, not at every step.
TEST(KeptPlace, TheWindowGameOpensWhereItWasAndKeepsThePlaceOnLeaving) {
    TempWorkFolder folder;
    GameRun run;
    Game& g = run.game();
    std::vector<PlayerSettings> saved;
    // The lambda captures nothing, so it can serve as a plain function pointer, and saved reaches
    // it through the context argument. The handler must be removed before saved goes out of scope.
    KitOnSettingsChanged([](const PlayerSettings& s, void* c) { static_cast<std::vector<PlayerSettings>*>(c)->push_back(s); },
                         &saved);
    PlayerSettings kept;
    kept.modeLine = 11;
    kept.mdIndex = 3;
    KitApplySettings(kept);
    RestoreGamePlace(g);
    EXPECT_EQ(g.select.modeCursor, 11);
    EXPECT_EQ(g.select.mdIndex, 3);

    g.shell.Scene = SceneModeSelect;
    g.select.modeCursor = 4;
    KeepGamePlace(g);
    // This also shows that KitApplySettings above did not count as a change to be reported.
    EXPECT_TRUE(saved.empty());  // still choosing
    g.shell.Scene = SceneFlight;
    KeepGamePlace(g);
    // The place is already kept, so the second call after leaving must not save again.
    KeepGamePlace(g);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].modeLine, 4);
    EXPECT_EQ(saved[0].mdIndex, 3);
    g.shell.Scene = SceneModeSelect;
    g.select.mdIndex = 1;
    KeepGamePlace(g, true);  // the window closed on the mode select
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[1].mdIndex, 1);

    // A place outside the list (a hand-edited file) leaves the game's own.
    Game fresh{};
    // The list runs from 0 to 11, so 12 is the first line outside it.
    kept.modeLine = 12;
    KitApplySettings(kept);
    RestoreGamePlace(fresh);
    EXPECT_EQ(fresh.select.modeCursor, 0);
    KitOnSettingsChanged(nullptr, nullptr);
    KitApplySettings(PlayerSettings{});
}
