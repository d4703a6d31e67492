// The quit question: during a run, Quit in the pause menu and a close
// request ask once before the run is thrown away; "No" keeps the game as it
// was, a second close or "Yes" ends it, and outside a run nothing asks.
#include <gtest/gtest.h>

#include "kit/desktop/language.h"
#include "kit/desktop/pause_menu.h"
#include "kit/desktop/quit_question.h"
#include "tests/support/game_fixture.h"

namespace {

// A RollPlay run started from the title by keys, as a player starts one.
constexpr long kFlyingFrom = 400;

class QuitRun : public ::testing::Test {
protected:
    void SetUp() override {
        VirtualBackend::Options options;
        options.drawPixels = true;
        run_ = std::make_unique<GameRun>(options, 0u);
        run_->backend().holdKey(KEY_RETURN, 60, 60);
        run_->backend().holdKey(KEY_RETURN, 205, 205);
        ASSERT_TRUE(run_->frames(kFlyingFrom));
        ASSERT_EQ(run_->game().shell.Scene, SceneFlight);
        ASSERT_EQ(run_->game().flight.recordsSaved, 0);
    }
    void tap(int key, long inFrames) {
        const long f = run_->frame() + inFrames;
        run_->backend().holdKey(key, f, f);
    }
    double flown() { return run_->game().flight.frameCount; }  // the run's own clock

    TempWorkFolder folder_;
    std::unique_ptr<GameRun> run_;
};

}  // namespace

TEST_F(QuitRun, QuitMidFlightAsksAndNoKeepsTheRunGoing) {
    tap(KEY_ESCAPE, 1);
    tap(KEY_UP, 2);      // Quit
    tap(KEY_RETURN, 3);  // the question, "No" chosen
    tap(KEY_RETURN, 5);  // No: back to the menu's list
    tap(KEY_ESCAPE, 7);  // resume
    const double before = flown();
    ASSERT_TRUE(run_->frames(60));
    EXPECT_EQ(run_->game().shell.Scene, SceneFlight);
    EXPECT_GT(flown(), before);
}

TEST_F(QuitRun, YesToTheQuestionEndsTheGame) {
    tap(KEY_ESCAPE, 1);
    tap(KEY_UP, 2);
    tap(KEY_RETURN, 3);
    tap(KEY_LEFT, 5);  // Yes
    tap(KEY_RETURN, 7);
    EXPECT_FALSE(run_->frames(1));
}

TEST_F(QuitRun, ACloseMidFlightAsksAndNoResumesTheRun) {
    run_->backend().requestClose();
    tap(KEY_BACK, 3);  // No, as the pad's B says it
    const double before = flown();
    ASSERT_TRUE(run_->frames(30));
    EXPECT_EQ(run_->game().shell.Scene, SceneFlight);
    EXPECT_GT(flown(), before);
}

TEST_F(QuitRun, ASecondCloseWhileTheQuestionShowsEndsTheGame) {
    run_->backend().requestClose();
    run_->backend().requestCloseAt(run_->frame() + 4);
    EXPECT_FALSE(run_->frames(1));
    EXPECT_EQ(run_->frame(), kFlyingFrom + 4);
}

TEST_F(QuitRun, ACloseWithThePauseMenuOpenAsksToo) {
    tap(KEY_ESCAPE, 1);
    run_->backend().requestCloseAt(run_->frame() + 3);
    tap(KEY_RETURN, 5);  // No: back to the menu's list
    tap(KEY_ESCAPE, 7);  // resume
    EXPECT_TRUE(run_->frames(2));
}

TEST_F(QuitRun, TheLastFrameOfAHeadlessRunEndsItWithoutAsking) {
    VirtualBackend::Options options;
    options.drawPixels = true;
    options.frameLimit = run_->frame() + 2;
    run_->backend().setOptions(options);
    EXPECT_FALSE(run_->frames(5));
}

TEST_F(QuitRun, OnceTheRunIsSavedACloseEndsTheGameAtOnce) {
    Game& g = run_->game();
    g.flight.damage = g.flight.damageLimit;  // the next hit crashes it
    // The crash comes to rest and the result saves the run.
    for (int i = 0; i < 3000 && g.flight.recordsSaved == 0; ++i) {
        g.flight.damage = g.flight.damageLimit + 1;
        ASSERT_TRUE(run_->frames(1));
    }
    ASSERT_EQ(g.flight.recordsSaved, 1);
    run_->backend().requestClose();
    EXPECT_FALSE(run_->frames(1));
}

// ---- the question itself ----

TEST(QuitQuestionModel, ArrowsChooseReturnAnswersEscapeAndBackSayNo) {
    struct Case {
        std::vector<int> keys;
        QuitAnswer last;
    };
    const Case cases[] = {
        {{KEY_RETURN}, QuitAnswer::Stay},  // "No" first: a stray RETURN keeps the run
        {{KEY_LEFT, KEY_RETURN}, QuitAnswer::Quit},
        {{KEY_RIGHT, KEY_RIGHT, KEY_RETURN}, QuitAnswer::Stay},
        {{KEY_UP, KEY_RETURN}, QuitAnswer::Quit},
        {{KEY_LEFT, KEY_ESCAPE}, QuitAnswer::Stay},
        {{KEY_LEFT, KEY_BACK}, QuitAnswer::Stay},
        {{KEY_SPACE}, QuitAnswer::None},
    };
    for (const Case& c : cases) {
        QuitQuestion q;
        QuitAnswer a = QuitAnswer::None;
        for (int key : c.keys) a = QuitQuestionKey(q, key);
        EXPECT_EQ(a, c.last) << c.keys.size() << " keys, the last " << c.keys.back();
    }
}

TEST(QuitQuestionModel, TheMenuAsksOnlyWhileARunIsAtStake) {
    PauseMenu m;
    m.open = true;
    m.selected = int(PauseItem::Quit);
    EXPECT_EQ(PauseMenuKey(m, KEY_RETURN), PauseAction::Quit);
    m.runAtStake = true;
    EXPECT_EQ(PauseMenuKey(m, KEY_RETURN), PauseAction::None);
    EXPECT_TRUE(PauseMenuAsksToQuit(m));
    EXPECT_EQ(PauseMenuKey(m, KEY_ESCAPE), PauseAction::None);  // no: back to the list
    EXPECT_EQ(m.page, PausePage::Main);
    // Asked by a close over the game, "No" goes straight back to it.
    PauseMenuAskToQuit(m, true);
    EXPECT_EQ(PauseMenuKey(m, KEY_RETURN), PauseAction::Resume);
}

TEST(QuitQuestionModel, TheQuestionReadsInBothLanguages) {
    LanguageSet(Language::English);
    EXPECT_STREQ(QuitQuestionText(), "Quit and lose this run?");
    EXPECT_STREQ(QuitAnswerText(true), "Yes");
    LanguageSet(Language::Japanese);
    EXPECT_STREQ(QuitQuestionText(), "この飛行を捨てて終了しますか?");
}
