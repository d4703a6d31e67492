// "How to play": its lines name the player's keys and fit the page in both
// languages; it holds the game at a start without a settings file only, and
// closing it keeps the file so the next start skips it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "kit/backends/sdl/sdl_input_names.h"
#include "kit/core/settings_in_force.h"
#include "kit/desktop/how_to_play.h"
#include "kit/desktop/language.h"
#include "kit/desktop/menu_style.h"
#include "kit/draw/font.h"
#include "shell/command_line.h"
#include "shell/kept_settings.h"
#include "tests/support/game_fixture.h"

namespace {

// The rightmost lit column of text drawn at x = 0, -1 when nothing is lit.
int RightEdge(int font, const char* text) {
    // Static, so the picture is kept from one call to the next and has to be cleared before each
    // text.
    static Framebuffer picture;
    std::memset(picture.pixels, 0, sizeof picture.pixels);
    FontDrawText(picture, BlendState{}, font, 0, 0, 0xFFFFFF, text);
    int right = -1;
    // Each row is searched only to the right of the best column so far: once column 40 is lit,
    // later rows start at 41, so right can only grow.
    for (int y = 0; y < Framebuffer::kHeight; ++y)
        for (int x = right + 1; x < Framebuffer::kWidth; ++x)
            if (picture.pixels[y * Framebuffer::kWidth + x]) right = x;
    return right;
}

}  // namespace

TEST(HowToPlay, ItsLinesNameThePlayersKeysAndFitThePageInBothLanguages) {
    SetInputNames(SdlInputNames());
    Bindings rebound;
    int moved;
    // Scancode 4 goes into the first key slot of LEFT, which gives the lines a key name to show
    // that the default bindings would not.
    ASSERT_TRUE(BindScancode(rebound, BindableIndex("LEFT"), 0, 4, moved));  // A
    const int font = FontCreate(kMenuFace, 20, 1, FONT_EDGE);
    const int small = FontCreate(kMenuFace, 15, 1, FONT_EDGE);
    char line[256];
    for (Language lang : {Language::Japanese, Language::English}) {
        KitSetLanguage(lang);
        bool namesA = false;
        for (int i = 0; i < HowToPlayLineCount(); ++i) {
            HowToPlayLine(i, rebound, line, sizeof line);
            SCOPED_TRACE(line);
            // A brace still in the line would be a placeholder that no key name replaced.
            EXPECT_EQ(std::strchr(line, '{'), nullptr);
            namesA = namesA || std::strstr(line, "[A]");
            // The edge is a column counted from 0, so it must stay below the width; a line that
            // lights nothing gives -1 and passes.
            EXPECT_LT(RightEdge(HowToPlayHeading(i) ? font : small, line), HowToPlayLineWidth());
        }
        EXPECT_TRUE(namesA) << "the rebound LEFT is named by its key";
    }
    KitSetLanguage(Language::Japanese);
}

TEST(HowToPlay, HoldsTheFirstStartOnlyAndClosingItKeepsTheSettingsFile) {
    const char* was = std::getenv("XDG_CONFIG_HOME");
    // Copied, because the setenv calls below may invalidate the pointer getenv returned.
    const std::string saved = was ? was : "";
    for (bool fileThere : {false, true}) {
        SCOPED_TRACE(fileThere ? "a settings file" : "no settings file");
        TempWorkFolder folder;
        setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
        const std::string path = folder.path() + "/torvel/settings.ini";
        // An empty file is enough: its being there, not its content, is what keeps the page away.
        if (fileThere) {
            mkdir((folder.path() + "/torvel").c_str(), 0700);
            FILE* f = std::fopen(path.c_str(), "w");
            ASSERT_TRUE(f);
            std::fclose(f);
        }
        VirtualBackend::Options options;
        options.drawPixels = true;
        auto run = std::make_unique<GameRun>(options, 0u);
        CommandLine cl;
        UseKeptSettings(cl);
        TellKeptSettingsNote();
        run->backend().holdKey(KEY_RETURN, 6, 6);  // closes the page
        ASSERT_TRUE(run->frames(2));
        // Held shows are counted only while the page stops the game, so there are some exactly
        // when no file was found.
        EXPECT_EQ(run->backend().heldShows() > 0, !fileThere);
        run.reset();
        struct stat st;
        // Only the pass without a file proves anything here, as the other made the file itself.
        EXPECT_EQ(stat(path.c_str(), &st), 0) << "kept once seen";
        // The handler goes first, so that putting the defaults back for the next pass does not
        // call it.
        KitOnSettingsChanged(nullptr, nullptr);
        KitApplySettings(PlayerSettings{});
    }
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}
