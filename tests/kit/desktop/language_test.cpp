// English texts: every format keeps its conversions, every game state prints
// English only and keeps its layout (nothing runs into another text or off
// the screen where the Japanese did not), and a whole English session plays
// the same game with the same record file as the Japanese one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/draw/font.h"
#include "kit/core/kit_state.h"
#include "kit/desktop/language.h"
#include "kit/desktop/player_settings.h"
#include "game/texts.h"
#include "records/record_file.h"
#include "shell/assets.h"
#include "kit/trace.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/flight_start_fixture.h"
#include "tests/support/game_fixture.h"
#include "tests/support/headless_process.h"
#include "tests/support/screen_fixture.h"
#include "kit/core/settings_in_force.h"

namespace {

// Characters that only Japanese text uses: CJK punctuation and the ideographic
// space, kana, ideographs, full-width forms. Arrows and ASCII are shared.
bool IsJapanese(uint32_t c) {
    return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

std::vector<uint32_t> Decode(const std::string& utf8) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < utf8.size();) {
        uint32_t c = static_cast<unsigned char>(utf8[i++]);
        const int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        c &= more == 3 ? 0x07 : more == 2 ? 0x0F : more == 1 ? 0x1F : 0x7F;
        for (int k = 0; k < more && i < utf8.size(); ++k) c = c << 6 | (static_cast<unsigned char>(utf8[i++]) & 0x3F);
        out.push_back(c);
    }
    return out;
}

bool HasJapanese(const std::string& text) {
    for (uint32_t c : Decode(text))
        if (IsJapanese(c)) return true;
    return false;
}

// The conversions of a printf format in order, flags and width included.
std::vector<std::string> Conversions(const char* format) {
    std::vector<std::string> out;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        const char* start = p++;
        if (*p == '%') continue;
        while (*p && !std::strchr("diouxXeEfFgGaAcspn", *p)) ++p;
        out.emplace_back(start, size_t(p - start + (*p ? 1 : 0)));
        if (!*p) break;
    }
    return out;
}

// Switches the language for a test and back to the game's own after it.
class LanguageScope {
public:
    explicit LanguageScope(Language language) { KitSetLanguage(language); }
    ~LanguageScope() { KitSetLanguage(Language::Japanese); }
};

// ---- the table ----

TEST(Translation, EveryEntryHasAnEnglishFormOfTheSameConversions) {
    std::vector<const char* const*> table = {kCaptionText};
    for (size_t i = 0; i < kPrintedTextCount; ++i) table.push_back(kPrintedTexts[i]);
    ASSERT_GT(kPrintedTextCount, 0u);
    for (size_t i = 0; i < table.size(); ++i) {
        const char* japanese = table[i][0];
        const char* english = table[i][1];
        SCOPED_TRACE(japanese);
        // Japanese, or one of the few lines the game prints in English.
        EXPECT_STRNE(english, japanese);
        EXPECT_FALSE(HasJapanese(english)) << english;
        // A conversion out of place reads the wrong argument: undefined.
        EXPECT_EQ(Conversions(english), Conversions(japanese)) << english;
        for (size_t j = 0; j < i; ++j) EXPECT_STRNE(table[j][0], japanese) << "given twice";
    }
}

TEST(Translation, TextsAreLookedUpWholeAndOnlyInEnglish) {
    GiveKitTheGame();
    {
        LanguageScope english(Language::English);
        EXPECT_STREQ(TextInLanguage("解除"), "Free");
        EXPECT_STREQ(TextInLanguage("解除 "), "解除 ");  // not a text of the game: left as it is
        EXPECT_STREQ(TextInLanguage("HIGH SCORE !!"), "HIGH SCORE !!");
        // Texts passed through "%s" are translated once formatted.
        char formatted[64] = "リタイア";
        PutTextInLanguage(formatted, sizeof formatted);
        EXPECT_STREQ(formatted, "Retired");
    }
    EXPECT_STREQ(TextInLanguage("解除"), "解除");
    char formatted[64] = "リタイア";
    PutTextInLanguage(formatted, sizeof formatted);
    EXPECT_STREQ(formatted, "リタイア");
}

// The kit holds no text of the game: it translates what it was handed, and
// a later hand-over replaces the earlier one (each start-up hands them over).
TEST(Translation, TheKitTranslatesOnlyTheTextsItWasGiven) {
    static const char* const printed[][2] = {{"試験 %d", "test %d"}};
    static const char* const caption[2] = {"題名", "title"};
    LanguageScope english(Language::English);
    KitSetTexts(printed, 1, caption);
    EXPECT_STREQ(TextInLanguage("試験 %d"), "test %d");
    EXPECT_STREQ(TextInLanguage("題名"), "title");
    EXPECT_STREQ(TextInLanguage("解除"), "解除");
    GiveKitTheGame();
    EXPECT_STREQ(TextInLanguage("試験 %d"), "試験 %d");
    EXPECT_STREQ(TextInLanguage("解除"), "Free");
    EXPECT_STREQ(TextInLanguage(kCaptionText[0]), kCaptionText[1]);
}

TEST(Translation, ALatinFaceGivenAgainReplacesTheFirst) {
    KitSetLatinFace("Test Face", "Latin One", 1.0);
    KitSetLatinFace("Test Face", "Latin Two", 1.2);
    EXPECT_STREQ(LatinFaceFor("Test Face"), "Latin Two");
    EXPECT_EQ(LatinFaceFor("Other Face"), nullptr);
}

// ---- game states ----

// One traced text: position, colour, font entry, text.
struct Text {
    int x = 0, y = 0;
    std::string colour;
    int entry = -1;
    std::string text;
};

// Reads "PrintTextWithFont x y r,g,b entry "text"" or "PrintText x y r,g,b "text"".
bool ParseText(const std::string& line, Text& t) {
    char kind[32], colour[32];
    int used = 0;
    if (std::sscanf(line.c_str(), "%31s %d %d %31s %n", kind, &t.x, &t.y, colour, &used) < 4) return false;
    t.colour = colour;
    std::string rest = line.substr(size_t(used));
    if (std::strcmp(kind, "PrintTextWithFont") == 0) {
        const size_t space = rest.find(' ');
        t.entry = std::stoi(rest.substr(0, space));
        rest = rest.substr(space + 1);
    }
    t.text.clear();
    for (size_t i = 1; i + 1 < rest.size(); ++i) {
        if (rest[i] == '\\') ++i;
        t.text += rest[i];
    }
    return true;
}

std::vector<Text> TextsOf(const GameRun& run, long frame) {
    std::vector<Text> out;
    for (const char* kind : {"PrintTextWithFont", "PrintText"})
        for (const std::string& l : run.lines(kind, frame)) {
            Text t;
            if (ParseText(l, t)) out.push_back(t);
        }
    return out;
}

// Where a text's ink lies on the screen: the box of the pixels it lights,
// drawn in the font the language in force draws it with.
struct Box {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // x2, y2 past the last pixel; empty when x1 == x2
    bool overlaps(const Box& o) const {
        return x1 < x2 && o.x1 < o.x2 && x1 < o.x2 && o.x1 < x2 && y1 < o.y2 && o.y1 < y2;
    }
};

constexpr int kInkTop = 100;  // drawn this far down, so ascenders are not cut

Box InkOf(const Game& g, const Text& t) {
    static Framebuffer scratch;
    KitState& k = Kit();
    const int handle = t.entry >= 0 ? g.shell.Font[t.entry] : 0;
    const int font = t.entry >= 0 ? k.fontIndex[size_t(handle - 1)] : k.defaultFont;
    RasterClear(scratch);
    FontDrawText(scratch, BlendState{}, FontInLanguage(font), 0, kInkTop, 0xFFFFFF, t.text.c_str());
    Box b{Framebuffer::kWidth, Framebuffer::kHeight, 0, 0};
    for (int y = 0; y < Framebuffer::kHeight; ++y)
        for (int x = 0; x < Framebuffer::kWidth; ++x)
            if (scratch.pixels[y * Framebuffer::kWidth + x] & 0xFFFFFF) {
                b.x1 = std::min(b.x1, x), b.x2 = std::max(b.x2, x + 1);
                b.y1 = std::min(b.y1, y), b.y2 = std::max(b.y2, y + 1);
            }
    if (b.x2 == 0) return Box{};
    return Box{t.x + b.x1, t.y + b.y1 - kInkTop, t.x + b.x2, t.y + b.y2 - kInkTop};
}

struct Shown {
    std::vector<Text> texts;
    std::vector<Box> ink;
};

// Records of three RollPlay MD 100 plays: a best of 100 m, a retirement, 50 m.
void ThreePlays(Game& g) {
    RecordFile& r = g.records;
    const double plays[] = {100, 0, 50};
    for (double d : plays) {
        CountPlay(r, 0);
        AppendHistory(r, 0, d);
        UpdateBest(r, 0, d);
    }
}

// Opens the graph of the mode line from the mode select screen.
void OpenGraph(GameRun& run, int cursor) {
    EnterModeSelect(run, cursor);
    ASSERT_TRUE(run.frames(1));
    run.hold(KEY_SPACE, 1);
    ASSERT_TRUE(run.frames(1));
    ASSERT_EQ(run.game().shell.Scene, SceneDistanceGraph);
}

void SelectPlay(GameRun& run, int play) {
    OpenGraph(run, 0);
    run.game().graph.graphSelection = play;
    ASSERT_TRUE(run.frames(60));
}

// A run with the countdown over, flying at its top speed.
void Flying(GameRun& run, const PlaySetting& setting) {
    EnterFlight(run.game(), setting);
    HoldFire(run.game());
    ASSERT_TRUE(run.frames(400));
}

// A crashed craft at rest 896 m up the course: the result overlay.
void CrashedAtRest(GameRun& run) {
    Game& g = run.game();
    EnterFlight(g);
    FlightState& f = g.flight;
    f.countdownValue = 0;
    f.sceneFade = 1;
    f.courseY = f.flightDistance = f.lastCourseY = -10000;
    f.steerX = 300;
    f.damage = 100;
    ASSERT_TRUE(run.frames(40));
}

struct GameStateCase {
    const char* name;
    std::function<void(GameRun&)> reach;
    const char* english;  // a text only this state prints in English
};

const GameStateCase kGameStates[] = {
    {"title", [](GameRun& run) { ASSERT_TRUE(run.frames(20)); }, nullptr},
    {"mode select without records",
     [](GameRun& run) {
         EnterModeSelect(run);
         ASSERT_TRUE(run.frames(40));
     },
     "Up/Down: mode   Left/Right: MD (hits allowed)   Enter: play   Space: graph"},
    {"mode select with a best",
     [](GameRun& run) {
         ThreePlays(run.game());
         EnterModeSelect(run);
         ASSERT_TRUE(run.frames(40));
     },
     "Best: 2026-01-01 00:00:00, run 1 of 3"},
    {"graph without plays", [](GameRun& run) { OpenGraph(run, 1), run.frames(40); },
     "Best: 0.00 m  ActionRoll  MD: 100  2026-01-01 00:00:00  Width: 50"},
    {"graph of a DIF level", [](GameRun& run) { OpenGraph(run, 4), run.frames(40); },
     "Best: 0.00 m  DIF Lv.3  MD: 100  2026-01-01 00:00:00  Width: 50"},
    {"graph on the best play", [](GameRun& run) { ThreePlays(run.game()), SelectPlay(run, 1); }, "Best run: 100.00 m"},
    {"graph on a retired play", [](GameRun& run) { ThreePlays(run.game()), SelectPlay(run, 2); }, "Retired"},
    {"graph on a plain play", [](GameRun& run) { ThreePlays(run.game()), SelectPlay(run, 3); }, "Distance: 50.00 m"},
    {"run start banner and countdown",
     [](GameRun& run) {
         EnterFlight(run.game(), {0, 1, 0, 1});
         run.game().records.bestDistance[RecordSlotFor(0, 1, 0, 1)] = 1234.5;
         ASSERT_TRUE(run.frames(30));
     },
     "ActionRoll  MD: 100  Run 1"},
    {"flying short of the best",
     [](GameRun& run) {
         run.game().records.bestDistance[RecordSlotFor(2, 0, 1, 7)] = 5000;
         Flying(run, {2, 0, 1, 7});
     },
     "DIF Lv.7  MD: 10  Run 1"},
    {"flying past the best", [](GameRun& run) { Flying(run, {}); }, "Best: 0.00 m"},
    {"speed limit",
     [](GameRun& run) {
         Flying(run, {});
         run.game().flight.stillFrames = 400;
         ASSERT_TRUE(run.frames(2));
     },
     "Keep moving: speed limited for 30 s"},
    {"speed limit lifted",
     [](GameRun& run) {
         Flying(run, {});
         run.game().flight.releaseShown = 1;
         run.game().flight.releaseOffset = 0;
         ASSERT_TRUE(run.frames(1));
     },
     "Free"},
    {"result with a new best", [](GameRun& run) { CrashedAtRest(run); }, "Distance: 896.00 m"},
};

// What the last frame of the state showed, in the language given.
Shown Show(const GameStateCase& c, Language language) {
    LanguageScope scope(language);
    TempWorkFolder folder;
    GameRun run;
    c.reach(run);
    Shown s;
    s.texts = TextsOf(run, run.frame());
    for (const Text& t : s.texts) s.ink.push_back(InkOf(run.game(), t));
    return s;
}

TEST(EnglishTexts, EveryGameStatePrintsEnglishOnlyInTheSameLayout) {
    for (const GameStateCase& c : kGameStates) {
        SCOPED_TRACE(c.name);
        const Shown ja = Show(c, Language::Japanese);
        const Shown en = Show(c, Language::English);
        ASSERT_EQ(en.texts.size(), ja.texts.size());
        bool found = c.english == nullptr;
        for (size_t i = 0; i < en.texts.size(); ++i) {
            const Text& e = en.texts[i];
            const Text& j = ja.texts[i];
            EXPECT_FALSE(HasJapanese(e.text)) << e.text;
            found = found || e.text == c.english;
            // Same place, colour and font entry: only the words differ.
            EXPECT_EQ(e.x, j.x) << e.text;
            EXPECT_EQ(e.y, j.y) << e.text;
            EXPECT_EQ(e.colour, j.colour) << e.text;
            EXPECT_EQ(e.entry, j.entry) << e.text;
            // On the screen wherever the Japanese is (the bars' outlines 5
            // pixels in), and not much wider.
            const int jaRight = ja.ink[i].x2, enRight = en.ink[i].x2;
            if (jaRight <= Framebuffer::kWidth) {
                EXPECT_LE(enRight, std::max(jaRight, Framebuffer::kWidth - 5)) << e.text;
            }
            const int jaWidth = ja.ink[i].x2 - ja.ink[i].x1, enWidth = en.ink[i].x2 - en.ink[i].x1;
            EXPECT_LE(enWidth, jaWidth * 5 / 4 + 8) << e.text << " is " << enWidth << " wide, the Japanese " << jaWidth;
            // Running into another text only where the Japanese does too.
            for (size_t k = 0; k < i; ++k)
                if (en.ink[i].overlaps(en.ink[k]) && !ja.ink[i].overlaps(ja.ink[k]))
                    ADD_FAILURE() << "\"" << e.text << "\" runs into \"" << en.texts[k].text << "\"";
        }
        EXPECT_TRUE(found) << "no \"" << c.english << "\" among " << en.texts.size() << " texts";
    }
}

// ---- a whole session ----

constexpr const char* kSessionKeys = TORVEL_SOURCE_DIR "/tests/golden/session.keys";
constexpr const char* kRecordFile = "最終飛行距離データ.torvel";

struct Session {
    ProcessResult run;
    std::string records;
};

Session PlaySession(const std::vector<std::string>& extra) {
    TempWorkFolder folder;
    std::vector<std::string> args = {"--headless", "--frames", "2400", "--keys",           kSessionKeys, "--seed",
                                     "7",          "--now",    "2026-05-06 07:08:09", "--trace", "-"};
    args.insert(args.end(), extra.begin(), extra.end());
    Session s{RunTorvel(args), ""};
    s.records = folder.read(kRecordFile);
    return s;
}

bool IsTextLine(const TraceLine& l) { return l.kind == "PrintTextWithFont" || l.kind == "PrintText"; }

TEST(EnglishTexts, AWholeSessionInEnglishPlaysTheSameGameAndKeepsTheSameRecords) {
    const Session ja = PlaySession({});
    const Session en = PlaySession({"--lang", "en"});
    ASSERT_EQ(ja.run.exitCode, 0) << ja.run.err;
    ASSERT_EQ(en.run.exitCode, 0) << en.run.err;
    ASSERT_EQ(ja.records.size(), 327616u);
    EXPECT_EQ(en.records, ja.records);

    const std::vector<TraceLine> jt = ParseTrace(ja.run.out), et = ParseTrace(en.run.out);
    ASSERT_EQ(et.size(), jt.size());
    size_t texts = 0, translated = 0;
    for (size_t i = 0; i < et.size(); ++i) {
        ASSERT_EQ(et[i].frame, jt[i].frame) << i;
        ASSERT_EQ(et[i].kind, jt[i].kind) << i;
        if (!IsTextLine(et[i])) {
            ASSERT_EQ(et[i].rest, jt[i].rest) << "frame " << et[i].frame;
            continue;
        }
        ++texts;
        translated += et[i].rest != jt[i].rest;
        ASSERT_FALSE(HasJapanese(et[i].rest)) << "frame " << et[i].frame << ": " << et[i].rest;
        // Position, colour and font entry stand before the quoted text.
        const std::string& e = et[i].rest;
        const std::string& j = jt[i].rest;
        ASSERT_EQ(e.substr(0, e.find('"')), j.substr(0, j.find('"'))) << "frame " << et[i].frame;
    }
    EXPECT_GT(texts, 0u);
    EXPECT_GT(translated, 0u);
}

TEST(EnglishTexts, LangJaIsTheGamesOwnLanguage) {
    const std::vector<std::string> args = {"--headless", "--frames", "300", "--keys", kSessionKeys, "--trace", "-"};
    std::vector<std::string> asked = args;
    asked.insert(asked.end(), {"--lang", "ja"});
    ProcessResult plain, japanese;
    {
        TempWorkFolder folder;
        plain = RunTorvel(args);
    }
    {
        TempWorkFolder folder;
        japanese = RunTorvel(asked);
    }
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_TRUE(japanese.out == plain.out);
}

// The pause menu can switch the language in the middle of a game: the next
// frame is English, and no frame after the switch pays for the new fonts.
TEST(EnglishTexts, SwitchingMidGameTakesTheNextFrameWithoutAllocating) {
    LanguageScope japanese(Language::Japanese);
    TempWorkFolder folder;
    VirtualBackend::Options options;
    options.drawPixels = true;  // the real drawing path, text included
    GameRun run(options, 0);
    VirtualBackend& b = run.backend();
    b.holdKey(KEY_RETURN, 1, 1);
    b.holdKey(KEY_RETURN, 80, 80);
    b.holdKey(KEY_M, 800, 800);
    b.holdKey(KEY_SPACE, 900, 900);
    ASSERT_TRUE(run.frames(40));

    KitSetLanguage(Language::English);
    const uint64_t before = AllocationCount();
    ASSERT_TRUE(run.frames(1000));
    EXPECT_EQ(AllocationCount() - before, 0u);

    // The graph it ended on, traced now: English only.
    std::vector<std::string> texts;
    KitSetTrace([](void* c, const char* line) { static_cast<std::vector<std::string>*>(c)->emplace_back(line); },
                &texts, TRACE_TEXT_FONT | TRACE_TEXT);
    ASSERT_TRUE(run.frames(1));
    KitSetTrace(nullptr, nullptr, 0);
    ASSERT_EQ(run.game().shell.Scene, SceneDistanceGraph);
    ASSERT_FALSE(texts.empty());
    for (const std::string& l : texts) EXPECT_FALSE(HasJapanese(l)) << l;
}

// The Latin faces come from the packages the setup installs: a face that is
// missing would quietly fall back to a Japanese one.
TEST(EnglishTexts, TheLatinFacesAreInstalled) {
    TempWorkFolder folder;
    GameRun run;
    const std::string fallback = FontFacePath(FontCreate("No Such Face Anywhere", 16, 1, FONT_PLAIN));
    int latin = 0;
    for (const FontEntry& e : kFontTable) {
        const char* face = LatinFaceFor(e.face);
        if (!face) continue;
        ++latin;
        const std::string path = FontFacePath(FontCreate(face, e.size, e.thickness, e.type));
        EXPECT_FALSE(path.empty()) << face;
        EXPECT_NE(path, fallback) << face << " is not installed";
    }
    EXPECT_GT(latin, 0);
}

}  // namespace
