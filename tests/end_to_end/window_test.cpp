// The built game in a real window on a private X server: caption, size,
// a screenshot taken with a real CONTROL key press, the record file, and a
// clean exit when the window is closed. Also the refusal to start without
// a display.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>

#include "kit/backends/sdl/sdl_backend.h"
#include "kit/backends/window/letterbox.h"
#include "game/game.h"
#include "tests/support/game_fixture.h"
#include "tests/support/window_x.h"
#include "tests/support/x_session.h"

namespace {

constexpr int kWidth = 700;
constexpr int kHeight = 550;
constexpr size_t kBmpSize = 54 + kWidth * kHeight * 3;
const char* const kCaption = "TORVEL バージョン情報：1.00";

// Share of the game window's pixels that are not black; -1 unreadable.
double LitShare(const std::string& display, unsigned long window) {
    std::vector<uint32_t> pixels;
    if (!WindowPixels(display, window, kWidth, kHeight, pixels)) return -1;
    return double(std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return p != 0; })) /
           double(pixels.size());
}

// The environment of a child that must find no display at all.
std::vector<EnvChange> NoDisplay(const char* driver, const char* runtimeDir) {
    return {{"DISPLAY", nullptr},
            {"WAYLAND_DISPLAY", nullptr},
            {"XDG_RUNTIME_DIR", runtimeDir},
            {"SDL_VIDEODRIVER", driver}};
}

}  // namespace

TEST(WindowRealX, ShowsTheGameTakesAScreenshotAndClosesCleanly) {
    for (const char* tool : {"Xvfb", "xdotool", "xprop"})
        if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed: no real-window test";
    if (!XToolsLoaded()) GTEST_SKIP() << "libX11 could not be loaded";
    PrivateXServer server;
    ASSERT_TRUE(server.up()) << "no private X server";
    const std::string display = server.display();
    const std::string env = "DISPLAY=" + display + " ";

    TempWorkFolder folder;
    mkdir(kScreenshotFolder, 0755);
    const std::string log = folder.path() + "/torvel.log";
    Child game({TORVEL_BINARY}, {{"DISPLAY", display.c_str()}}, log);

    std::string id;
    ASSERT_TRUE(WaitFor([&] {
        id = Shell(env + "xdotool search --name TORVEL 2>/dev/null | head -n 1");
        return !id.empty() || !game.running();
    }) && !id.empty()) << "no window; " << display << (DisplayAnswers(display) ? " answers" : " does not answer")
                        << "; the game said:\n" << ReadFile(log);
    const unsigned long w = std::stoul(id);

    EXPECT_NE(Shell(env + "xprop -id " + id + " _NET_WM_NAME").find(std::string("\"") + kCaption + "\""),
              std::string::npos);
    EXPECT_NE(Shell(env + "xdotool getwindowgeometry " + id).find("Geometry: 700x550"), std::string::npos);
    const std::string hints = Shell(env + "xprop -id " + id + " WM_NORMAL_HINTS");
    // Resizable down to a quarter of the picture each way, with no upper bound.
    EXPECT_NE(hints.find("minimum size: 175 by 137"), std::string::npos) << hints;
    EXPECT_EQ(hints.find("maximum size"), std::string::npos) << hints;

    // The title has been drawn into the window by now.
    EXPECT_TRUE(WaitFor([&] { return LitShare(display, w) > 0.01; }));

    // A real key press, through the X server's input.
    Shell(env + "xdotool windowfocus --sync " + id + " keydown Control_L sleep 0.3 keyup Control_L");
    const std::string shot = std::string(kScreenshotFolder) + "/Torvelプレイ画面_1.bmp";
    EXPECT_TRUE(WaitFor([&] { return FileSize(shot) == kBmpSize && FileSize(kRecordFileName) == kRecordFileSize; }))
        << "screenshot " << FileSize(shot) << " bytes, record file " << FileSize(kRecordFileName) << " bytes";
    const std::string bmp = ReadFile(shot);
    ASSERT_GE(bmp.size(), size_t(30));
    int32_t width, height;
    uint16_t bits;
    std::memcpy(&width, bmp.data() + 18, 4);
    std::memcpy(&height, bmp.data() + 22, 4);
    std::memcpy(&bits, bmp.data() + 28, 2);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(std::abs(height), kHeight);
    EXPECT_EQ(bits, 24);

    ASSERT_TRUE(AskWindowToClose(display, w));
    EXPECT_EQ(game.wait(), 0) << ReadFile(log);
}

TEST(WindowNoDisplay, ExitsWithOneLineWhenThereIsNoScreen) {
    // No driver lets SDL choose, which falls back to its invisible drivers;
    // a game nobody can see or close must not start on them either. The
    // line ends with what SDL did or said, so a failure explains itself.
    const struct {
        const char* driver;
        const char* detail;
    } kCases[] = {
        {nullptr, " (SDL chose its offscreen video driver)\n"},
        {"x11", " (SDL: "},
        {"offscreen", " (SDL chose its offscreen video driver)\n"},
        {"dummy", " (SDL chose its dummy video driver)\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.driver ? c.driver : "(SDL's choice)");
        TempWorkFolder folder;
        const std::string log = folder.path() + "/torvel.log";
        Child game({TORVEL_BINARY}, NoDisplay(c.driver, folder.path().c_str()), log);
        EXPECT_EQ(game.wait(), 1);
        const std::string err = ReadFile(log);
        EXPECT_EQ(err.rfind(std::string("torvel: no display found: neither DISPLAY nor WAYLAND_DISPLAY names a display "
                                        "that can be opened; to run without a window use --headless") +
                                c.detail,
                            0),
                  0u)
            << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_FALSE(folder.exists(kRecordFileName));
    }
}

// ---- the SDL backend itself, in this process, on a private X server ----

namespace {

constexpr const char* kBackendCaption = "TORVEL backend check";
constexpr const char* kPresentVariable = "TORVEL_PRESENT";

// Black columns (or rows) of the picture: true when every pixel is black.
bool Black(const std::vector<uint32_t>& p, int width, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (p[size_t(y) * size_t(width) + size_t(x)] != 0) return false;
    return true;
}

// A picture whose every pixel differs from its neighbours.
std::vector<uint32_t> TestPattern() {
    std::vector<uint32_t> frame(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            frame[size_t(y) * kWidth + size_t(x)] = uint32_t((x & 0xFF) << 16 | (y & 0xFF) << 8 | ((x ^ y) & 0xFF));
    return frame;
}

class WindowBackend : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool"})
            if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed: no real-window test";
        if (!XToolsLoaded()) GTEST_SKIP() << "libX11 could not be loaded";
        server_ = std::make_unique<PrivateXServer>();
        ASSERT_TRUE(server_->up()) << "no private X server";
        display_ = server_->display();
        const char* previous = getenv("DISPLAY");
        hadDisplay_ = previous != nullptr;
        if (previous) previousDisplay_ = previous;
        setenv("DISPLAY", display_.c_str(), 1);
        const char* previousPresent = getenv(kPresentVariable);
        hadPresent_ = previousPresent != nullptr;
        if (previousPresent) previousPresent_ = previousPresent;
        present_ ? setenv(kPresentVariable, present_, 1) : unsetenv(kPresentVariable);
        backend_.reset(KitMakeSdlBackend());
        KitConfig config;
        config.caption = kBackendCaption;
        std::string error;
        ASSERT_TRUE(backend_->open(config, error)) << error;
        opened_ = true;
        ASSERT_TRUE(PumpUntil([&] {
            id_ = X("xdotool search --name '" + std::string(kBackendCaption) + "' 2>/dev/null | head -n 1");
            return !id_.empty();
        }));
        X("xdotool windowfocus --sync " + id_);
    }

    void TearDown() override {
        if (opened_) backend_->close();
        backend_.reset();
        hadPresent_ ? setenv(kPresentVariable, previousPresent_.c_str(), 1) : unsetenv(kPresentVariable);
        if (hadDisplay_)
            setenv("DISPLAY", previousDisplay_.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

    std::string X(const std::string& command) { return Shell("DISPLAY=" + display_ + " " + command); }

    // Handles window events until the condition holds.
    template <typename Condition>
    bool PumpUntil(Condition condition) {
        return WaitFor([&] {
            backend_->pump();
            return condition();
        });
    }

    // TORVEL_PRESENT while the window opens (nullptr: unset, the automatic choice).
    const char* present_ = nullptr;
    std::unique_ptr<PrivateXServer> server_;
    std::string display_;
    std::string previousDisplay_;
    bool hadDisplay_ = false;
    std::string previousPresent_;
    bool hadPresent_ = false;
    std::unique_ptr<KitBackend> backend_;
    bool opened_ = false;
    std::string id_;
};

}  // namespace

TEST_F(WindowBackend, KeysArriveUnderTheGamesScanCodes) {
    struct Key {
        int code;
        const char* keysym;
    };
    const Key keys[] = {
        {KEY_BACK, "BackSpace"}, {KEY_W, "w"},           {KEY_E, "e"},           {KEY_R, "r"},
        {KEY_RETURN, "Return"},  {KEY_LCONTROL, "Control_L"}, {KEY_G, "g"},     {KEY_B, "b"},
        {KEY_M, "m"},            {KEY_SPACE, "space"},   {KEY_RCONTROL, "Control_R"}, {KEY_UP, "Up"},
        {KEY_LEFT, "Left"},      {KEY_RIGHT, "Right"},   {KEY_DOWN, "Down"},
    };
    for (const Key& k : keys) {
        SCOPED_TRACE(k.keysym);
        ASSERT_TRUE(PressKey(display_, k.keysym, true));
        EXPECT_TRUE(PumpUntil([&] { return backend_->keyDown(k.code); }));
        for (const Key& other : keys) {
            if (other.code == k.code) continue;
            EXPECT_FALSE(backend_->keyDown(other.code)) << other.keysym;
        }
        ASSERT_TRUE(PressKey(display_, k.keysym, false));
        EXPECT_TRUE(PumpUntil([&] { return !backend_->keyDown(k.code); }));
    }
    EXPECT_FALSE(backend_->keyDown(1));  // ESCAPE: not one of the game's keys
}

TEST_F(WindowBackend, WheelNotchesAddUpWithUpPositive) {
    X("xdotool mousemove --window " + id_ + " 100 100 click --repeat 2 4");
    double total = 0;
    EXPECT_TRUE(PumpUntil([&] {
        total += backend_->takeWheel();
        return total >= 2;
    }));
    EXPECT_EQ(total, 2);
    X("xdotool click 5");
    EXPECT_TRUE(PumpUntil([&] {
        total += backend_->takeWheel();
        return total <= 1;
    }));
    EXPECT_EQ(total, 1);
    EXPECT_EQ(backend_->takeWheel(), 0);  // taken means gone
}

TEST_F(WindowBackend, PresentShowsTheFramebufferExactly) {
    const std::vector<uint32_t> frame = TestPattern();
    std::vector<uint32_t> shown;
    EXPECT_TRUE(PumpUntil([&] {
        EXPECT_EQ(backend_->present(frame.data(), kWidth, kHeight), 0);
        return WindowPixels(display_, std::stoul(id_), kWidth, kHeight, shown) && shown == frame;
    })) << "first pixels shown: " << std::hex << (shown.empty() ? 0u : shown[1]) << " "
        << (shown.size() > 701 ? shown[701] : 0u);
}

// Xvfb has no graphics hardware: on a machine without a GPU the renderer is
// not even tried, and with one Xvfb's OpenGL is still Mesa's software
// rasteriser, which calls itself accelerated and must not be taken for it.
TEST_F(WindowBackend, TheAutomaticChoiceUnderXvfbIsTheCpuPath) {
    EXPECT_STREQ(backend_->presentPath(), "cpu");
}

TEST_F(WindowBackend, TheWindowIsInactiveWhileAnotherHasTheFocus) {
    const std::string root = X("xdotool search --maxdepth 0 '' 2>/dev/null | head -n 1");
    ASSERT_FALSE(root.empty());
    X("xdotool windowfocus --sync " + root);
    EXPECT_TRUE(PumpUntil([&] { return !backend_->active(); }));
    X("xdotool windowfocus --sync " + id_);
    EXPECT_TRUE(PumpUntil([&] { return backend_->active(); }));
}

TEST_F(WindowBackend, SyntheticTapsBetweenFramesReachTheNextFrameOnce) {
    // Pressed and let go between two pumps, as a quick finger does.
    for (bool down : {true, false}) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = SDL_SCANCODE_SPACE;
        e.key.windowID = 0;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    EXPECT_EQ(backend_->pump(), 0);
    EXPECT_TRUE(backend_->keyDown(KEY_SPACE));
    EXPECT_EQ(backend_->pump(), 0);
    EXPECT_FALSE(backend_->keyDown(KEY_SPACE));
}
// ---- the same window forced onto SDL's renderer ----

namespace {

class WindowRenderer : public WindowBackend {
protected:
    WindowRenderer() { present_ = "renderer"; }

    // Presents the picture until the window's top-left width x height
    // satisfies the condition.
    template <typename Condition>
    bool ShowUntil(const std::vector<uint32_t>& frame, int width, int height, std::vector<uint32_t>& shown,
                   Condition condition) {
        return PumpUntil([&] {
            EXPECT_EQ(backend_->present(frame.data(), kWidth, kHeight), 0);
            return WindowPixels(display_, std::stoul(id_), width, height, shown) && condition();
        });
    }
};

}  // namespace

TEST_F(WindowRenderer, ShowsTheFramebufferExactlyAtOneToOne) {
    EXPECT_STREQ(backend_->presentPath(), "renderer");
    const std::vector<uint32_t> frame = TestPattern();
    std::vector<uint32_t> shown;
    EXPECT_TRUE(ShowUntil(frame, kWidth, kHeight, shown, [&] { return shown == frame; }))
        << "first pixels shown: " << std::hex << (shown.empty() ? 0u : shown[1]) << " "
        << (shown.size() > 701 ? shown[701] : 0u);
}

TEST_F(WindowRenderer, AResizedWindowShowsThePictureScaledWithBars) {
    const std::vector<uint32_t> frame = TestPattern();
    std::vector<uint32_t> shown;
    X("xdotool windowmove --sync " + id_ + " 0 0");
    // 2x with 25-pixel bars above and below, every pixel a sharp 2 x 2 block.
    constexpr int kW2 = 1400, kH2 = 1150, kBar = 25;
    X("xdotool windowsize --sync " + id_ + " " + std::to_string(kW2) + " " + std::to_string(kH2));
    EXPECT_TRUE(ShowUntil(frame, kW2, kH2, shown, [&] {
        if (!Black(shown, kW2, 0, 0, kW2, kBar) || !Black(shown, kW2, 0, kH2 - kBar, kW2, kH2)) return false;
        for (int y = 0; y < 2 * kHeight; ++y)
            for (int x = 0; x < kW2; ++x)
                if (shown[size_t(y + kBar) * kW2 + size_t(x)] != frame[size_t(y / 2) * kWidth + size_t(x / 2)])
                    return false;
        return true;
    })) << "no sharp 2x picture between bars";

    // A fractional size: the picture fills the height, bars left and right.
    constexpr int kW = 1000, kH = 600;
    const Letterbox box{118, 0, 764, 600, false};
    X("xdotool windowsize --sync " + id_ + " " + std::to_string(kW) + " " + std::to_string(kH));
    EXPECT_TRUE(ShowUntil(frame, kW, kH, shown, [&] {
        return Black(shown, kW, 0, 0, box.x, kH) && Black(shown, kW, box.x + box.width, 0, kW, kH) &&
               !Black(shown, kW, box.x, 0, box.x + box.width, kH);
    })) << "no picture between side bars";
}

// ---- the game in a window of any size, fullscreen and paused ----

namespace {

struct Geometry {
    int x = -1, y = -1, width = 0, height = 0;
    bool operator==(const Geometry& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};

// Run on either present path: the automatic choice (the CPU scale under
// Xvfb) and SDL's renderer, forced.
class WindowGame : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool"})
            if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed: no real-window test";
        if (!XToolsLoaded()) GTEST_SKIP() << "libX11 could not be loaded";
        server_ = std::make_unique<PrivateXServer>();
        ASSERT_TRUE(server_->up()) << "no private X server";
        display_ = server_->display();
        folder_ = std::make_unique<TempWorkFolder>();
        log_ = folder_->path() + "/torvel.log";
        game_ = std::make_unique<Child>(std::vector<std::string>{TORVEL_BINARY},
                                        std::vector<EnvChange>{{"DISPLAY", display_.c_str()},
                                                               {kPresentVariable, GetParam()}},
                                        log_);
        ASSERT_TRUE(WaitFor([&] {
            id_ = X("xdotool search --name TORVEL 2>/dev/null | head -n 1");
            return !id_.empty() || !game_->running();
        }) && !id_.empty()) << ReadFile(log_);
        // The first window SDL makes may be replaced by one for the renderer:
        // the one shown is looked up again until the title is in it.
        ASSERT_TRUE(WaitFor([&] {
            const std::string shown = X("xdotool search --onlyvisible --name TORVEL 2>/dev/null | tail -n 1");
            if (shown.empty()) return false;
            id_ = shown;
            window_ = std::stoul(id_);
            return Mean(700, 550) > 4;
        })) << "the title is not shown";
        X("xdotool windowfocus --sync " + id_);
    }
    void TearDown() override {
        if (game_ && game_->running()) {
            AskWindowToClose(display_, window_);
            EXPECT_EQ(game_->wait(), 0) << ReadFile(log_);
        }
        game_.reset();
        folder_.reset();
        server_.reset();
    }

    std::string X(const std::string& command) { return Shell("DISPLAY=" + display_ + " " + command); }

    Geometry Where() {
        Geometry g;
        const std::string out = X("xdotool getwindowgeometry " + id_);
        const size_t p = out.find("Position: "), s = out.find("Geometry: ");
        if (p != std::string::npos) sscanf(out.c_str() + p, "Position: %d,%d", &g.x, &g.y);
        if (s != std::string::npos) sscanf(out.c_str() + s, "Geometry: %dx%d", &g.width, &g.height);
        return g;
    }

    std::vector<uint32_t> Pixels(int width, int height) {
        std::vector<uint32_t> p;
        if (!WindowPixels(display_, window_, width, height, p)) p.clear();
        return p;
    }

    // Mean brightness (0..255) of the window's top-left width x height.
    double Mean(int width, int height) {
        const std::vector<uint32_t> p = Pixels(width, height);
        if (p.empty()) return -1;
        double sum = 0;
        for (uint32_t v : p) sum += ((v >> 16) & 0xFF) + ((v >> 8) & 0xFF) + (v & 0xFF);
        return sum / (3.0 * double(p.size()));
    }

    void Tap(const char* keysym) {
        ASSERT_TRUE(PressKey(display_, keysym, true));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(PressKey(display_, keysym, false));
    }

    std::unique_ptr<PrivateXServer> server_;
    std::string display_;
    std::unique_ptr<TempWorkFolder> folder_;
    std::string log_;
    std::unique_ptr<Child> game_;
    std::string id_;
    unsigned long window_ = 0;
};

}  // namespace

TEST_P(WindowGame, AResizedWindowShowsThePictureScaledWithBars) {
    // The X server reads back only what is on its screen.
    X("xdotool windowmove --sync " + id_ + " 0 0");
    // 2x high with room to spare: sharp 2x, bars above and below.
    X("xdotool windowsize --sync " + id_ + " 1400 1150");
    ASSERT_TRUE(WaitFor([&] { return Where().width == 1400 && Where().height == 1150; }));
    std::vector<uint32_t> p;
    ASSERT_TRUE(WaitFor([&] {
        p = Pixels(1400, 1150);
        return !p.empty() && Black(p, 1400, 0, 0, 1400, 25) && Black(p, 1400, 0, 1125, 1400, 1150) &&
               !Black(p, 1400, 0, 25, 1400, 1125);
    })) << "no 2x picture between 25-pixel bars";
    // Nearest at 2x: each 2 x 2 block is one colour (a frame may change
    // while it is read, so nearly all).
    long blocks = 0, flat = 0;
    for (int y = 25; y < 1125; y += 2)
        for (int x = 0; x < 1400; x += 2) {
            const size_t i = size_t(y) * 1400 + size_t(x);
            ++blocks;
            flat += p[i] == p[i + 1] && p[i] == p[i + 1400] && p[i] == p[i + 1401];
        }
    EXPECT_GT(double(flat) / double(blocks), 0.99);

    // A fractional size: the picture fills the height, bars left and right.
    X("xdotool windowsize --sync " + id_ + " 1000 600");
    ASSERT_TRUE(WaitFor([&] { return Where().width == 1000 && Where().height == 600; }));
    const Letterbox box{118, 0, 764, 600, false};
    EXPECT_TRUE(WaitFor([&] {
        p = Pixels(1000, 600);
        return !p.empty() && Black(p, 1000, 0, 0, box.x, 600) && Black(p, 1000, box.x + box.width, 0, 1000, 600) &&
               !Black(p, 1000, box.x, 0, box.x + box.width, 600);
    })) << "no picture between side bars";
}

TEST_P(WindowGame, F11TogglesFullscreenAndBackToTheSameSizeAndPlace) {
    const Geometry before = Where();
    ASSERT_EQ(before.width, 700);
    Tap("F11");
    EXPECT_TRUE(WaitFor([&] { return Where().width == 1920 && Where().height == 1200; })) << Where().width;
    std::vector<uint32_t> p;
    EXPECT_TRUE(WaitFor([&] {
        p = Pixels(1920, 1200);
        // 1200 high decides: 1527 wide, bars of about 196 either side.
        return !p.empty() && Black(p, 1920, 0, 0, 190, 1200) && !Black(p, 1920, 200, 0, 1720, 1200);
    }));
    Tap("F11");
    EXPECT_TRUE(WaitFor([&] { return Where() == before; }))
        << Where().x << "," << Where().y << " " << Where().width << "x" << Where().height;
}

TEST_P(WindowGame, EscapeShowsThePauseMenuOverTheHeldFrameAndResumes) {
    // The menu panel's outline, drawn plain over the dimmed picture.
    constexpr uint32_t kPanelOutline = 0x8090B0;
    constexpr int kOutlineX = 80, kOutlineY = 200;
    auto still = [&](bool wantStill) {
        std::vector<uint32_t> a = Pixels(700, 550);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        std::vector<uint32_t> b = Pixels(700, 550);
        return !a.empty() && (a == b) == wantStill && (a[size_t(kOutlineY) * 700 + kOutlineX] == kPanelOutline) == wantStill;
    };
    EXPECT_TRUE(WaitFor([&] { return still(false); })) << "the title does not move";
    Tap("Escape");
    EXPECT_TRUE(WaitFor([&] { return still(true); })) << "no held picture with the menu";
    Tap("Escape");
    EXPECT_TRUE(WaitFor([&] { return still(false); })) << "the game did not resume";
}

// The quit question in the real window: during a run Quit and the close
// button ask, the game keeps going on "No", a second close ends it; at the
// title Quit ends the game at once.
TEST_P(WindowGame, QuitOrACloseMidFlightAsksAndASecondCloseQuits) {
    // The question's panel outline, left edge, halfway down.
    constexpr uint32_t kPanelOutline = 0x8090B0;
    constexpr int kOutlineX = 120, kOutlineY = 275;
    auto asking = [&](bool wantAsking) {
        const std::vector<uint32_t> p = Pixels(700, 550);
        return !p.empty() && (p[size_t(kOutlineY) * 700 + kOutlineX] == kPanelOutline) == wantAsking;
    };
    Tap("Return");  // the mode select
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    Tap("Return");  // a RollPlay run
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    Tap("Escape");
    Tap("Up");  // Quit
    Tap("Return");
    EXPECT_TRUE(WaitFor([&] { return asking(true); })) << "no question";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(game_->running());
    Tap("Escape");  // no: the menu's list
    Tap("Escape");  // resume
    EXPECT_TRUE(WaitFor([&] { return asking(false); })) << "the question stays";
    EXPECT_TRUE(game_->running());

    ASSERT_TRUE(AskWindowToClose(display_, window_));
    EXPECT_TRUE(WaitFor([&] { return asking(true); })) << "a close mid-flight did not ask";
    EXPECT_TRUE(game_->running());
    ASSERT_TRUE(AskWindowToClose(display_, window_));
    EXPECT_EQ(game_->wait(), 0) << ReadFile(log_);
}

TEST_P(WindowGame, SigtermWhileTheQuestionShowsEndsTheGameAtOnce) {
    Tap("Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    Tap("Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    ASSERT_TRUE(AskWindowToClose(display_, window_));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(game_->running()) << "the close mid-flight did not ask";
    kill(game_->pid(), SIGTERM);
    EXPECT_EQ(game_->wait(), 0) << ReadFile(log_);
}

TEST_P(WindowGame, QuitAtTheTitleEndsTheGameAtOnce) {
    Tap("Escape");
    Tap("Up");
    Tap("Return");
    EXPECT_TRUE(WaitFor([&] { return !game_->running(); })) << "the game asked or kept running";
    EXPECT_EQ(game_->wait(), 0) << ReadFile(log_);
}

INSTANTIATE_TEST_SUITE_P(Present, WindowGame, ::testing::Values(nullptr, "renderer"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param ? info.param : "automatic");
                         });
