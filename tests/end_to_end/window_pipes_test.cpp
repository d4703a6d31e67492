// Files of the player's configuration that are not regular files (a named
// pipe, or a link to one) never hold the start: the window opens, the game
// says what it ignored, and it closes cleanly.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/support/game_fixture.h"
#include "tests/support/window_x.h"
#include "tests/support/x_session.h"

namespace {

struct PipeCase {
    const char* name;
    const char* file;      // in the configuration folder
    bool throughLink;      // a link to a pipe elsewhere, as a dotfiles folder has
    const char* saysPart;  // what the game prints about it
};

}  // namespace

TEST(WindowPipes, APipeInPlaceOfAConfigurationFileNeverHoldsTheStart) {
    if (const std::string missing = RealWindowMissing(); !missing.empty()) GTEST_SKIP() << missing;
    PrivateXServer server;
    ASSERT_TRUE(server.up()) << "no private X server";
    const std::string display = server.display();

    const PipeCase cases[] = {
        {"settings a pipe", "settings.ini", false, "settings.ini: not a regular file; it is ignored"},
        {"settings a link to a pipe", "settings.ini", true, "settings.ini: not a regular file; it is ignored"},
        {"gamepad mappings a pipe", "gamecontrollerdb.txt", false,
         "gamecontrollerdb.txt is not a regular file of gamepad mappings; it is ignored"},
        {"gamepad mappings a link to a pipe", "gamecontrollerdb.txt", true,
         "gamecontrollerdb.txt is not a regular file of gamepad mappings; it is ignored"},
    };
    for (const PipeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempWorkFolder folder;
        const std::string config = folder.path() + "/config";
        mkdir(config.c_str(), 0700);
        mkdir((config + "/torvel").c_str(), 0700);
        const std::string path = config + "/torvel/" + c.file;
        if (c.throughLink) {
            ASSERT_EQ(mkfifo((folder.path() + "/elsewhere").c_str(), 0644), 0);
            ASSERT_EQ(symlink((folder.path() + "/elsewhere").c_str(), path.c_str()), 0);
        } else {
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        }
        const std::string log = folder.path() + "/torvel.log";
        Child game({TORVEL_BINARY}, {{"DISPLAY", display.c_str()}, {"XDG_CONFIG_HOME", config.c_str()}}, log);
        std::string id;
        ASSERT_TRUE(WaitFor([&] {
            id = Shell("DISPLAY=" + display + " xdotool search --name TORVEL 2>/dev/null | head -n 1");
            return !id.empty() || !game.running();
        }) && !id.empty()) << "no window: " << ReadFile(log);
        // Said once the start is over, which the window does not wait for.
        EXPECT_TRUE(WaitFor([&] { return ReadFile(log).find(c.saysPart) != std::string::npos; })) << ReadFile(log);
        ASSERT_TRUE(AskWindowToClose(display, std::stoul(id)));
        EXPECT_EQ(game.wait(), 0) << ReadFile(log);
    }
}
