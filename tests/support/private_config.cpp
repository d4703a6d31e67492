// Every test process gets a config folder of its own: a game started by a
// test keeps its settings there, never in the user's own, and tests running
// side by side never read each other's (one test's fullscreen would be the
// next one's start).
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
