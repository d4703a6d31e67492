#include "shell/asset_report.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "kit/core/kit_core.h"
#include "kit/desktop/notice.h"
#include "kit/files/data_folder.h"
#include "shell/assets.h"

namespace {

// About ten seconds.
constexpr int kAssetNoticeFrames = 600;

// Why a data file did not load, as far as the file itself tells.
std::string WhyNot(const char* path) {
    std::string full = KitDataPath(path);
    // The whole path, for a player who started the game from elsewhere.
    char cwd[PATH_MAX];
    if (full[0] != '/' && getcwd(cwd, sizeof cwd)) full = std::string(cwd) + "/" + full;
    struct stat st;
    if (stat(full.c_str(), &st) != 0) return full + ": " + std::strerror(errno);
    if (!S_ISREG(st.st_mode)) return full + ": not a regular file";
    return full + ": damaged or not readable";
}

template <typename Entry, size_t N>
int Report(const Game& g, const Entry (&table)[N], const char* kind) {
    int missing = 0;
    for (const Entry& e : table) {
        if (g.assets.*e.handle >= 0) continue;
        std::fprintf(stderr, "torvel: cannot load the %s %s\n", kind, WhyNot(e.path).c_str());
        ++missing;
    }
    return missing;
}

template <typename Entry, size_t N>
size_t Missing(const Game& g, const Entry (&table)[N]) {
    size_t missing = 0;
    for (const Entry& e : table) missing += g.assets.*e.handle < 0;
    return missing;
}

constexpr size_t kImageCount = sizeof kImageTable / sizeof kImageTable[0];
constexpr size_t kSoundCount = sizeof kSoundTable / sizeof kSoundTable[0];

}  // namespace

int ReportMissingAssets(const Game& g) {
    // A kit that did not start loads nothing; its one line says why.
    if (KitStartError()[0] != 0) return 0;
    // No data at all is the start-up's to say (the game finds no data
    // folder); only a game run bare, as some tests run it, gets here so.
    if (Missing(g, kImageTable) == kImageCount && Missing(g, kSoundTable) == kSoundCount) return 0;
    const int pictures = Report(g, kImageTable, "picture");
    const int sounds = Report(g, kSoundTable, "sound");
    // Without the baked glyph atlas the desktop draws text with its own
    // fonts, perhaps not as the game's own; other builds draw no text.
    const bool atlas = KitFontAtlasError()[0] != 0;
    if (atlas) std::fprintf(stderr, "torvel: cannot load the glyph atlas %s\n", KitFontAtlasError());
    if (pictures + sounds + atlas == 0) return 0;
    char notice[200];
    if (pictures + sounds == 0)
        std::snprintf(notice, sizeof notice, "The glyph atlas could not be loaded; see the terminal or torvel --where");
    else
        std::snprintf(notice, sizeof notice, "%d picture%s and %d sound%s%s could not be loaded; see the terminal or torvel --where",
                      pictures, pictures == 1 ? "" : "s", sounds, sounds == 1 ? "" : "s", atlas ? ", and the glyph atlas," : "");
    KitShowNotice(NOTICE_ASSETS, notice, kAssetNoticeFrames);
    return pictures + sounds + atlas;
}
