// The window's title follows the player's language: a switch in the pause
// menu retitles the open window at once, and switching back shows the
// game's own caption exactly as the game gave it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kit/kit.h"
#include "kit/desktop/player_settings.h"
#include "kit/desktop/language.h"
#include "kit/backends/recording_backend.h"
#include "kit/core/kit_core.h"
#include "kit/backends/virtual_backend.h"
#include "game/frames.h"
#include "shell/shell.h"
#include "tests/support/game_fixture.h"
#include "kit/core/settings_in_force.h"

namespace {

constexpr const char* kJapaneseCaption = "TORVEL バージョン情報：1.00";
constexpr const char* kEnglishCaption = "TORVEL version 1.00";

// The game started on a virtual window, with or without the recorder
// that the window game puts between itself and its window.
class CaptionRun {
public:
    explicit CaptionRun(bool recorded) {
        if (recorded) recorder_ = std::make_unique<RecordingBackend>(&window_, RecordingBackend::Options{});
        KitUseBackend(recorder_ ? static_cast<KitBackend*>(recorder_.get()) : &window_);
        StartUp(*game_);
    }
    ~CaptionRun() {
        KitEnd();
        KitUseBackend(nullptr);
    }
    // Opens the pause menu, walks up from "resume" past "quit" to the
    // language, switches it, and resumes: the pause menu's own path.
    bool switchLanguageInPauseMenu() {
        const long f = window_.frame();
        const int keys[] = {KEY_ESCAPE, KEY_UP, KEY_UP, KEY_RETURN, KEY_ESCAPE};
        for (int i = 0; i < int(sizeof keys / sizeof keys[0]); ++i) window_.holdKey(keys[i], f + 1 + 2 * i, f + 1 + 2 * i);
        return RunFrame(*game_) && RunFrame(*game_);
    }
    const std::string& caption() const { return window_.config().caption; }

private:
    VirtualBackend window_;
    std::unique_ptr<RecordingBackend> recorder_;
    std::unique_ptr<Game> game_ = std::make_unique<Game>();
};

class WindowCaption : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { saved_ = KitCurrentSettings(); }
    void TearDown() override { KitApplySettings(saved_); }
    // As the shell puts the player's kept settings into force before start.
    void startIn(Language language) {
        PlayerSettings s;
        s.language = language;
        KitApplySettings(s);
    }
    PlayerSettings saved_;
    TempWorkFolder folder_;
};

}  // namespace

TEST_P(WindowCaption, ASwitchInThePauseMenuRetitlesTheWindowAndBackRestoresIt) {
    startIn(Language::Japanese);
    CaptionRun run(GetParam());
    EXPECT_EQ(run.caption(), kJapaneseCaption);
    ASSERT_TRUE(run.switchLanguageInPauseMenu());
    ASSERT_EQ(KitLanguage(), Language::English);
    EXPECT_EQ(run.caption(), kEnglishCaption);
    ASSERT_TRUE(run.switchLanguageInPauseMenu());
    ASSERT_EQ(KitLanguage(), Language::Japanese);
    EXPECT_EQ(run.caption(), kJapaneseCaption);
}

// Started in English the window never held the game's text: switching to
// Japanese must still find it exactly.
TEST_P(WindowCaption, AGameStartedInEnglishShowsTheGamesOwnCaptionAfterASwitch) {
    startIn(Language::English);
    CaptionRun run(GetParam());
    EXPECT_EQ(run.caption(), kEnglishCaption);
    ASSERT_TRUE(run.switchLanguageInPauseMenu());
    ASSERT_EQ(KitLanguage(), Language::Japanese);
    EXPECT_EQ(run.caption(), kJapaneseCaption);
}

INSTANTIATE_TEST_SUITE_P(Window, WindowCaption, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Recorded" : "Plain"; });
