// The game's window under a real window manager (openbox, started by the
// test) and on a bare X server: F11 and Alt+Enter cover the display at
// (0, 0) and ten round trips put the window back exactly where it was; a
// 4x window on a small screen fits; a second start brings the first
// window forward and ends with 0; a refusal at start shows a message box.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/game.h"
#include "records/record_keeping.h"
#include "tests/support/game_fixture.h"
#include "tests/support/window_x.h"
#include "tests/support/x_session.h"

namespace {

// The defaults stand for a window that could not be read: a width and height of 0 match none of
// the places the tests wait for, so a failed query keeps a wait going instead of ending it.
struct Rect {
    int x = -1, y = -1, width = 0, height = 0;
    bool operator==(const Rect& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};

// Written as X tools write a geometry, so 700 by 550 at (150, 120) reads 700x550+150+120.
std::string Show(const Rect& r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) + "+" +
           std::to_string(r.y);
}

constexpr const char* kBoxTitle = "TORVEL cannot start";

// StartX must come first in a test: it sets the display, the work folder and the config path that
// StartGame, Env and X read. TearDown also runs after a skip, when the pointers may still be null.
class ManagedWindow : public ::testing::Test {
protected:
    // A private X server of that screen size, with openbox on it or not.
    bool StartX(const char* screen, bool manager) {
        // A false from StartX has two meanings. Through skip() it leaves a reason in skipped_ and
        // the test is skipped; with skipped_ empty, as when the server or openbox does not come
        // up, it is a failure. START_X_OR_SKIP tells them apart.
        for (const char* tool : {"Xvfb", "xdotool", "xwininfo", "xprop"})
            if (!OnPath(tool)) return skip(std::string(tool) + " is not installed: no real-window test");
        if (manager && !OnPath("openbox")) return skip("openbox is not installed: no window manager test");
        if (!XToolsLoaded()) return skip("libX11 could not be loaded");
        server_ = std::make_unique<PrivateXServer>(screen);
        if (!server_->up()) return false;
        display_ = server_->display();
        folder_ = std::make_unique<TempWorkFolder>();
        // Only the path is set here; StartGame makes the folder. Openbox gets the same path, so it
        // does not pick up the settings of the user who runs the tests.
        config_ = folder_->path() + "/config";
        if (manager) {
            manager_ = std::make_unique<Child>(std::vector<std::string>{"openbox"},
                                               std::vector<EnvChange>{{"DISPLAY", display_.c_str()},
                                                                      {"XDG_CONFIG_HOME", config_.c_str()}},
                                               folder_->path() + "/openbox.log");
            // A window manager sets this property on the root window once it is in charge. Without
            // the wait the game could open its window before anything manages it.
            if (!WaitFor([&] { return X("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos; }))
                return false;
        }
        return true;
    }

    // The game with a settings file of this text; its window's id, or "".
    std::string StartGame(const std::string& settings) {
        // A test may start the game twice, so a mkdir that finds its folder already there is no
        // error. The file is opened with "w", which drops whatever an earlier game saved in it.
        mkdir(config_.c_str(), 0700);
        mkdir((config_ + "/torvel").c_str(), 0700);
        if (FILE* f = fopen((config_ + "/torvel/settings.ini").c_str(), "w")) {
            fputs(settings.c_str(), f);
            fclose(f);
        }
        log_ = folder_->path() + "/torvel.log";
        game_ = std::make_unique<Child>(std::vector<std::string>{TORVEL_BINARY}, Env(), log_);
        std::string id;
        // Ends early when the game exits, so a refused start does not use up the whole wait. The
        // result is not needed: an empty id tells the caller.
        WaitFor([&] {
            id = X("xdotool search --name TORVEL 2>/dev/null | head -n 1");
            return !id.empty() || !game_->running();
        });
        return id;
    }

    std::vector<EnvChange> Env() const {
        return {{"DISPLAY", display_.c_str()}, {"XDG_CONFIG_HOME", config_.c_str()}};
    }

    void TearDown() override {
        // A test that has already waited for its game passes this by; otherwise the game is closed
        // here and its exit code still counts towards the test.
        if (game_ && game_->running()) {
            const std::string id = X("xdotool search --name TORVEL 2>/dev/null | head -n 1");
            if (!id.empty()) AskWindowToClose(display_, std::stoul(id));
            EXPECT_EQ(game_->wait(), 0) << ReadFile(log_);
        }
        // The programs go before the folder that holds their logs and settings, and the server
        // they draw on goes last. The members are declared so that plain destruction would follow
        // the same order.
        game_.reset();
        manager_.reset();
        folder_.reset();
        server_.reset();
    }

    // The DISPLAY prefix holds for the first command of a pipeline only, which is the one that
    // talks to the server.
    std::string X(const std::string& command) const { return Shell("DISPLAY=" + display_ + " " + command); }

    // Where the window's own pixels are on the screen, frame aside.
    Rect Where(const std::string& id) const {
        Rect r;
        std::istringstream lines(X("xwininfo -id " + id));
        std::string line;
        while (std::getline(lines, line)) {
            // Every line is tried against all four patterns; sscanf leaves a field alone when the
            // words before the number differ, so each field is set by its own line only.
            sscanf(line.c_str(), "  Absolute upper-left X: %d", &r.x);
            sscanf(line.c_str(), "  Absolute upper-left Y: %d", &r.y);
            sscanf(line.c_str(), "  Width: %d", &r.width);
            sscanf(line.c_str(), "  Height: %d", &r.height);
        }
        return r;
    }

    // The window manager's frame: left, right, top, bottom (0 without one).
    std::vector<int> Frame(const std::string& id) const {
        std::vector<int> f(4, 0);
        const std::string out = X("xprop -id " + id + " _NET_FRAME_EXTENTS");
        // Without the property xprop prints no equals sign, and the four zeros stay.
        const size_t eq = out.find('=');
        if (eq != std::string::npos) sscanf(out.c_str() + eq + 1, "%d, %d, %d, %d", &f[0], &f[1], &f[2], &f[3]);
        return f;
    }

    // Keys go down in order and come up in reverse, so with Alt_L and Return the Alt is held for
    // the whole of the Return.
    void Tap(const std::vector<const char*>& keys) {
        for (const char* k : keys) ASSERT_TRUE(PressKey(display_, k, true));
        for (auto k = keys.rbegin(); k != keys.rend(); ++k) ASSERT_TRUE(PressKey(display_, *k, false));
    }

    bool skip(const std::string& why) {
        skipped_ = why;
        return false;
    }

    std::unique_ptr<PrivateXServer> server_;
    std::string display_;
    std::unique_ptr<TempWorkFolder> folder_;
    std::string config_;
    std::unique_ptr<Child> manager_;
    std::unique_ptr<Child> game_;
    std::string log_;
    std::string skipped_;
};

// A macro and not a method, because GTEST_SKIP and ASSERT_TRUE return only from the function they
// stand in, and here that must be the test itself.
#define START_X_OR_SKIP(screen, manager)                  \
    do {                                                  \
        const bool up = StartX(screen, manager);          \
        if (!skipped_.empty()) GTEST_SKIP() << skipped_;  \
        ASSERT_TRUE(up) << "no private X server";         \
    } while (0)

// The parameter says whether openbox runs.
class Fullscreen : public ManagedWindow, public ::testing::WithParamInterface<bool> {};

}  // namespace

TEST_P(Fullscreen, CoversTheDisplayAtTheOriginAndTenRoundTripsComeBackToThePlace) {
    START_X_OR_SKIP("1600x900x24", GetParam());
    const std::string id = StartGame("[window]\nscale = 1\n");
    ASSERT_FALSE(id.empty()) << ReadFile(log_);
    // Out of the middle, where a window manager's own placing would hide a
    // place lost on the way; asked again until it holds, as the manager
    // may still be placing the new window itself.
    Rect before;
    // A centred window would be at x = (1600 - 700) / 2 = 450, so the limit of 300 rules the
    // middle out. A range is enough, as a frame may shift the window from the 150 asked for; the
    // place really reached is what later trips are held to.
    ASSERT_TRUE(WaitFor([&] {
        before = Where(id);
        if (before.width == 700 && before.x > 0 && before.x < 300) return true;
        X("xdotool windowmove --sync " + id + " 150 120");
        return false;
    })) << Show(Where(id));
    const Rect full{0, 0, 1600, 900};
    const std::vector<std::vector<const char*>> toggles = {{"F11"}, {"Alt_L", "Return"}};
    // The two ways alternate: trip 0 enters with F11 and leaves with Alt+Enter, trip 1 the other
    // way round, so each is tried in both directions.
    for (int trip = 0; trip < 10; ++trip) {
        SCOPED_TRACE("round trip " + std::to_string(trip + 1));
        Tap(toggles[size_t(trip) % 2]);
        EXPECT_TRUE(WaitFor([&] { return Where(id) == full; })) << Show(Where(id));
        Tap(toggles[size_t(trip + 1) % 2]);
        // Compared with the place before the first trip, not the last one, so a drift of a pixel
        // per trip cannot pass.
        EXPECT_TRUE(WaitFor([&] { return Where(id) == before; }))
            << "before " << Show(before) << ", now " << Show(Where(id));
        // After a missed toggle the window may be in the opposite state, and further trips would
        // only add waits and misleading failures.
        if (HasFailure()) break;
    }
    std::printf("window before %s, after ten round trips %s\n", Show(before).c_str(), Show(Where(id)).c_str());
}

INSTANTIATE_TEST_SUITE_P(WindowManager, Fullscreen, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Openbox" : "None");
                         });

TEST_F(ManagedWindow, ALargeScaleOnASmallScreenOpensAWindowThatFits) {
    START_X_OR_SKIP("1024x768x24", true);
    const struct {
        const char* settings;
        bool wholeNumber;
    } cases[] = {
        {"[window]\nscale = 4\n", false},
        {"[window]\nscale = 4\nwhole_number_scaling = yes\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        const std::string id = StartGame(c.settings);
        ASSERT_FALSE(id.empty()) << ReadFile(log_);
        Rect r;
        std::vector<int> f;
        // Fitted once the window manager has framed it.
        EXPECT_TRUE(WaitFor([&] {
            // A top extent above 0 shows that the frame is there. The sums then test the outer
            // edges of the frame against the screen, and r and f keep the last reading for the
            // checks below.
            r = Where(id), f = Frame(id);
            return f[2] > 0 && r.x - f[0] >= 0 && r.y - f[2] >= 0 && r.x + r.width + f[1] <= 1024 &&
                   r.y + r.height + f[3] <= 768;
        })) << Show(r) << " frame " << f[0] << "," << f[1] << "," << f[2] << "," << f[3];
        // Twice the size would be 1400 wide, over the 1024 of the screen, so whole-number scaling
        // falls to 700 x 550.
        if (c.wholeNumber) {
            EXPECT_EQ(r.width, 700);
            EXPECT_EQ(r.height, 550);
        } else {
            // As large as fits, the picture's shape kept: the height decides.
            EXPECT_EQ(r.height, 768 - f[2] - f[3]);
            EXPECT_NEAR(r.width, r.height * 700.0 / 550.0, 1.0);
        }
        // The game must be gone before the next case, since a second start would only bring this
        // window forward.
        AskWindowToClose(display_, std::stoul(id));
        EXPECT_EQ(game_->wait(), 0) << ReadFile(log_);
    }
}

TEST_F(ManagedWindow, TheSizeAndPlaceAreKeptForTheNextStart) {
    START_X_OR_SKIP("1600x900x24", true);
    std::string id = StartGame("[window]\nscale = fit\n");
    ASSERT_FALSE(id.empty()) << ReadFile(log_);
    Rect kept;
    ASSERT_TRUE(WaitFor([&] {
        kept = Where(id);
        if (kept.width == 900 && kept.height == 600 && kept.x > 150 && kept.x < 250) return true;
        X("xdotool windowsize --sync " + id + " 900 600");
        X("xdotool windowmove --sync " + id + " 200 150");
        return false;
    })) << Show(Where(id));
    AskWindowToClose(display_, std::stoul(id));
    ASSERT_EQ(game_->wait(), 0) << ReadFile(log_);
    const std::string saved = ReadFile(config_ + "/torvel/settings.ini");
    EXPECT_NE(saved.find("size = 900 x 600"), std::string::npos) << saved;

    // Not through StartGame, which would write over the settings file that this start has to read.
    game_ = std::make_unique<Child>(std::vector<std::string>{TORVEL_BINARY}, Env(), log_);
    ASSERT_TRUE(WaitFor([&] {
        id = X("xdotool search --name TORVEL 2>/dev/null | head -n 1");
        return !id.empty();
    })) << ReadFile(log_);
    EXPECT_TRUE(WaitFor([&] { return Where(id) == kept; })) << "kept " << Show(kept) << ", now " << Show(Where(id));
}

// Made fullscreen before the window manager has framed it, the window
// must still come back at its kept place, not off by the frame.
TEST_F(ManagedWindow, AGameStartedFullscreenComesBackToItsKeptPlace) {
    START_X_OR_SKIP("1280x800x24", true);
    const std::string id = StartGame("[window]\nscale = fit\nfullscreen = yes\nsize = 700 x 550\nplace = 200, 150\n");
    ASSERT_FALSE(id.empty()) << ReadFile(log_);
    EXPECT_TRUE(WaitFor([&] { return Where(id) == Rect{0, 0, 1280, 800}; })) << Show(Where(id));
    Tap({"F11"});
    // The kept place is that of the window's own pixels, which Where reads, not of the frame's
    // corner.
    const Rect kept{200, 150, 700, 550};
    EXPECT_TRUE(WaitFor([&] { return Where(id) == kept; })) << Show(Where(id));
}

TEST_F(ManagedWindow, ASecondStartBringsTheFirstWindowForwardAndEndsQuietly) {
    START_X_OR_SKIP("1280x800x24", true);
    const std::string id = StartGame("[window]\nscale = 1\n");
    ASSERT_FALSE(id.empty()) << ReadFile(log_);
    X("xdotool windowminimize --sync " + id);
    // Without this the check after the second start could pass on a window that was never hidden.
    ASSERT_TRUE(WaitFor([&] { return X("xprop -id " + id + " _NET_WM_STATE").find("HIDDEN") != std::string::npos; }));

    const std::string secondLog = folder_->path() + "/second.log";
    Child second({TORVEL_BINARY}, Env(), secondLog);
    EXPECT_EQ(second.wait(), 0);
    EXPECT_EQ(ReadFile(secondLog), "");
    EXPECT_TRUE(WaitFor([&] {
        // Both are needed: a window can be shown again and still not be the active one.
        return X("xprop -id " + id + " _NET_WM_STATE").find("HIDDEN") == std::string::npos &&
               X("xdotool getactivewindow") == id;
    })) << X("xprop -id " + id + " _NET_WM_STATE");
    EXPECT_TRUE(game_->running());
}

TEST_F(ManagedWindow, ARefusalAtStartShowsAMessageBoxInTheWindowGameOnly) {
    START_X_OR_SKIP("1280x800x24", true);
    // This process holds the records, as another game would.
    char refusal[kRecordRefusalBytes];
    // Held until after the loop, so both starts meet a claimed record file.
    ASSERT_TRUE(ClaimRecordFile(kRecordFileName, refusal, sizeof refusal)) << refusal;
    const struct {
        std::vector<std::string> args;
        bool box;
    } cases[] = {
        {{TORVEL_BINARY}, true},
        {{TORVEL_BINARY, "--headless", "--frames", "10"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.size() > 1 ? "headless" : "window");
        const std::string log = folder_->path() + "/refused.log";
        Child refused(c.args, Env(), log);
        std::string box;
        auto findBox = [&] {
            std::istringstream tree(X("xwininfo -root -tree"));
            std::string line;
            while (std::getline(tree, line))
                if (line.find(kBoxTitle) != std::string::npos) {
                    // In the tree listing a window's id is the first word of its line, and xdotool
                    // takes it in that form.
                    std::istringstream(line) >> box;
                    return true;
                }
            return false;
        };
        if (c.box) {
            // Also ends if the game exits without a box; box is then empty and the log is shown.
            ASSERT_TRUE(WaitFor([&] { return findBox() || !refused.running(); }) && !box.empty()) << ReadFile(log);
            EXPECT_TRUE(refused.running()) << "the game waits until the box is closed";
            X("xdotool key --window " + box + " Return");
        }
        EXPECT_EQ(refused.wait(), 1);
        if (!c.box) {
            EXPECT_FALSE(findBox());
        }
        const std::string err = ReadFile(log);
        EXPECT_NE(err.find("are in use by another game"), std::string::npos) << err;
        // One newline means the refusal is a single line, with or without the box.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    ReleaseRecordFile();
}
