// Every test process gets a config folder of its own: a game started by a
// test keeps its settings there, never in the user's own, and tests running
// side by side never read each other's (one test's fullscreen would be the
// next one's start), and none shows on the user's screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class PrivateConfigFolder : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "torvel-config-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        folder_ = pattern;
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        // An empty settings file: a game started by a test has been here
        // before, so no first-start page holds it.
        std::filesystem::create_directory(folder_ + "/torvel");
        std::ofstream(folder_ + "/torvel/settings.ini");
        // Nor the user's screen: a game refused at start would wait there
        // behind its message box. The window tests name their own X server.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }
    void TearDown() override {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }

private:
    std::string folder_;
};

::testing::Environment* const kPrivateConfig = ::testing::AddGlobalTestEnvironment(new PrivateConfigFolder);

}  // namespace
