// The pause: a hold that the game cannot tell from a later next frame, a
// menu over the held frame that changes the player's settings, and quit.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/backends/key_script.h"
#include "tests/support/alloc_counter.h"
#include "kit/core/kit_state.h"
#include "kit/core/kit_core.h"
#include "kit/core/overlay.h"
#include "kit/desktop/pause_menu.h"
#include "kit/backends/recording_backend.h"
#include "kit/desktop/player_settings.h"
#include "kit/desktop/language.h"
#include "tests/support/game_fixture.h"
#include "tests/support/headless_process.h"
#include "kit/core/settings_in_force.h"

namespace {

constexpr const char* kSessionKeys = TORVEL_SOURCE_DIR "/tests/golden/session.keys";
constexpr const char* kRecordFile = "最終飛行距離データ.torvel";
constexpr long kSessionFrames = 2400;

// Menu moves inside a pause end this many frames after its start.
constexpr long kMenuMovesEnd = 4;

struct Pause {
    long frame;   // the frame whose pump sees the pause key
    long length;  // held frames until the key that resumes
};

// The session's keys file with the pauses put in: every entry from a pause
// on moves later by that pause's length, and the pause itself is an ESCAPE
// tap with a few menu moves inside it (which must not reach the game).
std::string WithPauses(const std::string& keys, const std::vector<Pause>& pauses, long& extraFrames) {
    std::istringstream in(keys);
    std::ostringstream out;
    std::string line;
    extraFrames = 0;
    for (const Pause& p : pauses) extraFrames += p.length;
    auto shifted = [&](long frame) {
        long f = frame;
        for (const Pause& p : pauses)
            if (frame >= p.frame) f += p.length;
        return f;
    };
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string a, b, c;
        if (line.empty() || line[0] == '#' || !(fields >> a >> b >> c)) {
            out << line << "\n";
            continue;
        }
        const long first = std::stol(a);
        if (b == "WHEEL") {
            out << shifted(first) << " WHEEL " << c << "\n";
            continue;
        }
        const long last = std::stol(b);
        for (const Pause& p : pauses)
            EXPECT_FALSE(first < p.frame && last >= p.frame) << "a held key spans the pause: " << line;
        out << shifted(first) << " " << shifted(last) << " " << c << "\n";
    }
    long before = 0;
    for (const Pause& p : pauses) {
        const long at = p.frame + before;
        out << at << " " << at << " ESCAPE\n";
        if (p.length > kMenuMovesEnd) {
            out << at + 2 << " " << at + 2 << " DOWN\n";
            out << at + 4 << " " << at + 4 << " UP\n";
        }
        out << at + p.length << " " << at + p.length << " ESCAPE\n";
        before += p.length;
    }
    return out.str();
}

std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

struct SessionOutput {
    ProcessResult run;
    std::string records;
    std::string lastScreenshot;
};

SessionOutput RunSession(const std::string& keys, long frames) {
    TempWorkFolder folder;
    WriteTextFile("session.keys", keys);
    SessionOutput o;
    o.run = RunTorvel({"--headless", "--frames", std::to_string(frames), "--keys", "session.keys", "--seed", "7",
                       "--now", "2026-05-06 07:08:09", "--trace", "-"});
    o.records = folder.read(kRecordFile);
    o.lastScreenshot = folder.read("スクリーンショット/Torvelプレイ画面_6.bmp");
    return o;
}

}  // namespace

TEST(WindowPause, PausesInAHeadlessSessionLeaveTheGameExactlyAsItWas) {
    const std::string keys = ReadAll(kSessionKeys);
    ASSERT_FALSE(keys.empty());
    long extra = 0;
    // In the busy flight, and two frames long just as a held key starts.
    const std::string paused = WithPauses(keys, {{645, 25}, {1300, 7}, {1990, 2}}, extra);
    const SessionOutput plain = RunSession(keys, kSessionFrames);
    const SessionOutput held = RunSession(paused, kSessionFrames + extra);
    ASSERT_EQ(plain.run.exitCode, 0) << plain.run.err;
    ASSERT_EQ(held.run.exitCode, 0) << held.run.err;
    // The trace counts the game's frames, so it is the same line for line.
    EXPECT_TRUE(held.run.out == plain.run.out) << "the trace changed";
    EXPECT_GT(plain.run.out.size(), 100000u);
    EXPECT_TRUE(held.records == plain.records) << "the record file changed";
    EXPECT_FALSE(plain.lastScreenshot.empty());
    EXPECT_TRUE(held.lastScreenshot == plain.lastScreenshot);
}

namespace {

constexpr long kPauseAt = 40;

class PauseRun : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = KitCurrentSettings();
        VirtualBackend::Options options;
        options.drawPixels = true;
        run_ = std::make_unique<GameRun>(options, 0u);  // no trace: its lines allocate
        KitOnSettingsChanged(&PauseRun::Changed, this);
        ASSERT_TRUE(run_->frames(kPauseAt - 1));
    }
    void TearDown() override {
        KitOnSettingsChanged(nullptr, nullptr);
        run_.reset();
        KitApplySettings(saved_);
    }
    static void Changed(const PlayerSettings& s, void* self) {
        static_cast<PauseRun*>(self)->changes_.push_back(s);
    }
    // Taps the key in the given frame from now (1 = the next frame).
    void tap(int key, long inFrames) {
        const long f = run_->frame() + inFrames;
        run_->backend().holdKey(key, f, f);
    }

    PlayerSettings saved_;
    std::unique_ptr<GameRun> run_;
    std::vector<PlayerSettings> changes_;
};

}  // namespace

TEST_F(PauseRun, TheHeldFrameIsShownEveryHeldFrameWithTheMenuOverIt) {
    const int64_t clock = NowMicroseconds(0);
    tap(KEY_ESCAPE, 1);
    tap(KEY_ESCAPE, 13);
    ASSERT_TRUE(run_->frames(2));  // the frame held, then one more
    EXPECT_EQ(run_->backend().heldShows(), 12);
    EXPECT_EQ(run_->frame(), kPauseAt + 1 + 12);
    // Two game frames passed on the game's clock, not fourteen.
    EXPECT_EQ(NowMicroseconds(0) - clock, 2 * kFrameMicros);
    EXPECT_EQ(KitShownPicture().pixels, Kit().framebuffer->pixels);
}

TEST_F(PauseRun, TheMenuIsDrawnOverACopyTheGamesFramebufferNeverHoldsIt) {
    tap(KEY_ESCAPE, 1);
    tap(KEY_ESCAPE, 3);
    // By hand: the frame loop's present and pump, which holds; the last
    // held picture stays the shown one until the next present.
    ASSERT_EQ(PresentFrame(), 0);
    const Framebuffer game = *Kit().framebuffer;
    ASSERT_EQ(PumpMessages(), 0);
    EXPECT_EQ(std::memcmp(Kit().framebuffer->pixels, game.pixels, sizeof game.pixels), 0);
    const Framebuffer& shown = KitShownPicture();
    ASSERT_NE(shown.pixels, Kit().framebuffer->pixels);
    // Dimmed everywhere outside the menu panel: the corner is darker.
    long darker = 0, lit = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const uint32_t g = game.pixels[y * Framebuffer::kWidth + x] & 0xFF;
            const uint32_t s = shown.pixels[y * Framebuffer::kWidth + x] & 0xFF;
            if (g > 20) ++lit, darker += s < g;
        }
    EXPECT_EQ(darker, lit);
    ASSERT_EQ(PresentFrame(), 0);
    EXPECT_EQ(KitShownPicture().pixels, Kit().framebuffer->pixels);
}

TEST_F(PauseRun, MenuKeysChangeTheSettingsAndTellTheShell) {
    const PlayerSettings start = KitCurrentSettings();
    tap(KEY_ESCAPE, 1);
    // Taps a frame apart, so each is a fresh press.
    tap(KEY_DOWN, 3);     // Volume
    tap(KEY_LEFT, 5);     // 100 -> 90
    tap(KEY_LEFT, 7);     // -> 80
    tap(KEY_DOWN, 9);     // Mute
    tap(KEY_RETURN, 11);  // on
    tap(KEY_DOWN, 13);    // Music
    tap(KEY_RIGHT, 15);   // off
    tap(KEY_ESCAPE, 17);
    ASSERT_TRUE(run_->frames(1));
    const PlayerSettings& now = KitCurrentSettings();
    EXPECT_EQ(now.volumePercent, start.volumePercent - 20);
    EXPECT_NE(now.muted, start.muted);
    EXPECT_NE(now.music, start.music);
    ASSERT_EQ(changes_.size(), 4u);
    EXPECT_EQ(changes_[0].volumePercent, start.volumePercent - 10);
    EXPECT_EQ(MasterGainFor(now), 0.0);  // muted
}

// The held loop looks at the keys in every held frame: a key held down over
// many of them is one press, and only a release and a new press acts again.
TEST_F(PauseRun, AMenuKeyHeldDownActsOnceUntilPressedAgain) {
    const PlayerSettings start = KitCurrentSettings();
    tap(KEY_ESCAPE, 1);
    tap(KEY_DOWN, 3);  // Volume
    const long from = run_->frame() + 5;
    run_->backend().holdKey(KEY_LEFT, from, from + 7);  // eight held frames: -10
    tap(KEY_LEFT, 14);                                   // released, pressed again: -10
    tap(KEY_ESCAPE, 16);
    ASSERT_TRUE(run_->frames(1));
    EXPECT_EQ(KitCurrentSettings().volumePercent, start.volumePercent - 20);
    EXPECT_EQ(changes_.size(), 2u);
}

TEST_F(PauseRun, AHoldAllocatesNothingOnceTheMenuHasBeenShown) {
    tap(KEY_ESCAPE, 1);
    tap(KEY_ESCAPE, 4);
    ASSERT_TRUE(run_->frames(5));  // the first pause builds the menu's glyphs
    tap(KEY_ESCAPE, 1);
    tap(KEY_DOWN, 3);
    tap(KEY_UP, 5);
    tap(KEY_ESCAPE, 20);
    const uint64_t before = AllocationCount();
    ASSERT_TRUE(run_->frames(2));
    EXPECT_EQ(AllocationCount() - before, 0u);
    EXPECT_GE(run_->backend().heldShows(), 3 + 19);
}

TEST_F(PauseRun, QuitEndsTheLoopAsClosingTheWindowDoes) {
    tap(KEY_ESCAPE, 1);
    tap(KEY_UP, 2);  // from Resume up to Quit
    tap(KEY_RETURN, 3);
    EXPECT_FALSE(run_->frames(1));
}

TEST_F(PauseRun, ClosingTheWindowWhileHeldEndsTheLoop) {
    tap(KEY_ESCAPE, 1);
    VirtualBackend::Options options;
    options.drawPixels = true;
    options.frameLimit = run_->frame() + 5;
    run_->backend().setOptions(options);
    EXPECT_FALSE(run_->frames(1));
    EXPECT_EQ(run_->backend().frame(), kPauseAt + 5);
}

// ---- the menu itself ----

TEST(PauseMenuModel, KeysWalkTheItemsAndStepTheValuesWithinTheirRanges) {
    PauseMenu m;
    m.settings.volumePercent = 10;
    EXPECT_EQ(PauseMenuKey(m, KEY_UP), PauseAction::None);
    EXPECT_EQ(PauseItem(m.selected), PauseItem::Quit);  // wraps
    EXPECT_EQ(PauseMenuKey(m, KEY_RETURN), PauseAction::Quit);
    m.selected = int(PauseItem::Volume);
    EXPECT_EQ(PauseMenuKey(m, KEY_LEFT), PauseAction::Changed);
    EXPECT_EQ(m.settings.volumePercent, 0);
    EXPECT_EQ(PauseMenuKey(m, KEY_LEFT), PauseAction::None);  // already silent
    m.settings.volumePercent = 100;
    EXPECT_EQ(PauseMenuKey(m, KEY_RIGHT), PauseAction::None);
    m.selected = int(PauseItem::WindowScale);
    const int expected[] = {1, 2, 3, 4, 0, 1};
    for (int want : expected) {
        EXPECT_EQ(PauseMenuKey(m, KEY_RIGHT), PauseAction::Changed);
        EXPECT_EQ(m.settings.windowScale, want);
    }
    EXPECT_EQ(PauseMenuKey(m, KEY_LEFT), PauseAction::Changed);
    EXPECT_EQ(m.settings.windowScale, 0);
    m.selected = int(PauseItem::Language);
    EXPECT_EQ(PauseMenuKey(m, KEY_RETURN), PauseAction::Changed);
    EXPECT_EQ(m.settings.language, Language::English);
    m.selected = int(PauseItem::Resume);
    EXPECT_EQ(PauseMenuKey(m, KEY_RETURN), PauseAction::Resume);
    EXPECT_EQ(PauseMenuKey(m, KEY_ESCAPE), PauseAction::Resume);
}

// A page lists its own items: no Quit, the records' export and import run
// by the page, and the window's list back once it lets go.
TEST(PauseMenuModel, AListedMenuWalksItsOwnItemsAndHandsItsOwnItemsToItsRunner) {
    static const PauseItem kListed[] = {PauseItem::Resume, PauseItem::Volume, PauseItem::ExportRecords,
                                        PauseItem::ImportRecords};
    static std::vector<PauseItem> ran;
    ran.clear();
    PauseMenuListItems(kListed, 4, [](PauseItem item) { ran.push_back(item); });
    PauseMenu m;
    EXPECT_EQ(PauseMenuItemCount(), 4);
    EXPECT_EQ(PauseMenuKey(m, KEY_UP), PauseAction::None);
    EXPECT_EQ(PauseMenuItemAt(m.selected), PauseItem::ImportRecords);  // wraps within the list
    EXPECT_EQ(PauseMenuKey(m, KEY_RETURN), PauseAction::None);
    EXPECT_EQ(PauseMenuKey(m, KEY_UP), PauseAction::None);
    EXPECT_EQ(PauseMenuKey(m, KEY_LEFT), PauseAction::None);  // nothing to step
    EXPECT_EQ(PauseMenuKey(m, KEY_RETURN), PauseAction::None);
    EXPECT_EQ(ran, (std::vector<PauseItem>{PauseItem::ImportRecords, PauseItem::ExportRecords}));
    EXPECT_EQ(PauseMenuKey(m, KEY_UP), PauseAction::None);
    EXPECT_EQ(PauseMenuKey(m, KEY_LEFT), PauseAction::Changed);  // Volume, by its place in the list
    EXPECT_EQ(PauseMenuKey(m, KEY_DOWN), PauseAction::None);
    EXPECT_EQ(PauseMenuKey(m, KEY_DOWN), PauseAction::None);
    EXPECT_EQ(PauseMenuKey(m, KEY_DOWN), PauseAction::None);
    EXPECT_EQ(PauseMenuItemAt(m.selected), PauseItem::Resume);
    EXPECT_EQ(PauseMenuItemAt(4), PauseItem::Count);
    PauseMenuListItems(nullptr, 0, nullptr);
    EXPECT_EQ(PauseMenuItemCount(), int(PauseItem::Quit) + 1);
    EXPECT_EQ(PauseMenuItemAt(int(PauseItem::Quit)), PauseItem::Quit);
}

TEST(PauseMenuModel, EveryItemHasATextInBothLanguages) {
    const Language was = KitLanguage();
    PauseMenu m;
    for (Language lang : {Language::Japanese, Language::English}) {
        KitSetLanguage(lang);
        std::vector<std::string> seen;
        for (int i = 0; i < int(PauseItem::Count); ++i) {
            const std::string label = PauseItemLabel(PauseItem(i));
            EXPECT_FALSE(label.empty());
            for (const std::string& s : seen) EXPECT_NE(s, label);
            seen.push_back(label);
        }
        char value[32];
        PauseItemValue(m, PauseItem::Volume, value, sizeof value);
        EXPECT_STREQ(value, "100 %");
    }
    KitSetLanguage(Language::English);
    EXPECT_STREQ(PauseItemLabel(PauseItem::Quit), "Quit");
    KitSetLanguage(Language::Japanese);
    EXPECT_STREQ(PauseItemLabel(PauseItem::Quit), "終了");
    KitSetLanguage(was);
}

TEST(PauseKeysFile, EscapeIsAKeyNameOfTheWindow) {
    EXPECT_EQ(ScriptKeyCode("ESCAPE"), KEY_ESCAPE);
    EXPECT_STREQ(ScriptKeyName(KEY_ESCAPE), "ESCAPE");
    for (const ScriptKey& k : kScriptKeys) EXPECT_NE(k.code, KEY_ESCAPE) << "recorded as a game key";
}

TEST(PauseRecording, APauseInARecordedPlayIsLeftOutOfItsKeysFile) {
    TempWorkFolder folder;
    VirtualBackend inner;
    inner.holdKey(KEY_ESCAPE, 10, 10);
    inner.holdKey(KEY_DOWN, 12, 12);  // a menu move, not the game's
    inner.holdKey(KEY_ESCAPE, 15, 15);
    inner.holdKey(KEY_RETURN, 20, 21);
    RecordingBackend recorder(&inner, RecordingBackend::Options{});
    KitUseBackend(&recorder);
    auto game = std::make_unique<Game>();
    StartUp(*game);
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(RunFrame(*game));
    KitEnd();
    KitUseBackend(nullptr);
    // Five frames were held: the game saw 30, the keys file has 30, and
    // RETURN where the game saw it.
    EXPECT_EQ(inner.frame(), 35);
    EXPECT_EQ(recorder.frames(), 30);
    const KeyScript s = recorder.script();
    ASSERT_EQ(s.spans.size(), 1u);
    EXPECT_EQ(s.spans[0].code, KEY_RETURN);
    EXPECT_EQ(s.spans[0].first, 15);
    EXPECT_EQ(s.spans[0].last, 16);
}
