// The desktop's icons: the window icon's artwork at the sizes of the hicolor
// theme, laid out as the theme wants them (SIZExSIZE/apps/APPID.png).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/assets.h"

namespace fs = std::filesystem;

namespace {

// A size the theme has folders for, in whole pixels.
constexpr int kMinIconSize = 16;
constexpr int kMaxIconSize = 1024;

// Written under a temporary name and renamed, so an interrupted build never
// leaves a half icon that looks finished.
bool WriteFile(const fs::path& path, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    const fs::path tmp = path.string() + ".part";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out.write(bytes.data(), std::streamsize(bytes.size()))) return false;
    }
    fs::rename(tmp, path, ec);
    return !ec;
}

}  // namespace

int WriteDesktopIcons(const char* outDir, const char* appId, const char* const* sizes, int count) {
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        const long size = std::strtol(sizes[i], &end, 10);
        if (*sizes[i] == 0 || *end != 0 || size < kMinIconSize || size > kMaxIconSize) {
            std::fprintf(stderr, "torvel_assets: bad icon size '%s'\n", sizes[i]);
            return 2;
        }
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        const fs::path path = fs::path(outDir) / folder / "apps" / (std::string(appId) + ".png");
        if (!WriteFile(path, MakeIconOfSize(int(size)))) {
            std::fprintf(stderr, "torvel_assets: cannot write %s\n", path.string().c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
