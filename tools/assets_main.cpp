// torvel_assets OUTDIR: writes every missing asset file into OUTDIR. A file
// that is already there is left alone, so a player's own art survives.
// torvel_assets --icons OUTDIR APPID SIZE...: the desktop's icons.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/assets.h"

namespace fs = std::filesystem;

const AssetFile kAssetFiles[kAssetFileCount] = {
    {"image/Crasher4.png", MakeCraft},
    {"image/fire.png", MakeFlame},
    {"image/hitpng.png", MakeHitOverlay},
    {"image/rloop.png", MakeBackground},
    {"image/321.png", MakeRingDot},
    {"image/laserball.png", MakeLaserBall},
    {"title/title.png", MakeTitle},
    {"title/ent.png", MakeEnterPrompt},
    {"image/retire.png", MakeRetire},
    {"image/pit.png", MakePit},
    {"image/dash.png", MakeDash},
    {"image/gsc.png", MakeGraphPoint},
    {"icon.png", MakeIcon},
    {"bgm/Hazard.wav", MakeMusic},
    {"se/shoot.wav", MakeShoot},
    {"se/hit.wav", MakeHit},
    {"se/321.wav", MakeCountBeep},
    {"se/Go.wav", MakeGo},
    {"se/error.wav", MakeAlarm},
    {"se/check.wav", MakeCheck},
    {"se/clear.wav", MakeClear},
    {"se/high.wav", MakeRecordJingle},
    {"se/engstart.wav", MakeEngineStart},
    {"se/flight2.wav", MakeEngineLoop},
    {"se/gamestart.wav", MakeGameStart},
    {"se/selup.wav", MakeSelectUp},
    {"se/seldown.wav", MakeSelectDown},
    {"se/seler.wav", MakeRefuse},
    {"se/selmdup.wav", MakeMdUp},
    {"se/selmddown.wav", MakeMdDown},
    {"se/damdown.wav", MakeRepair},
    {"se/return.wav", MakeReturn},
    {"se/gmstmodeindf.wav", MakeStartJingle},
    {"se/gscup.wav", MakeGraphUp},
    {"se/gscdown.wav", MakeGraphDown},
    {"se/graph.wav", MakeGraphOpen},
    {"se/gsch.wav", MakeBestChime},
};

namespace {

// Writes under a temporary name and then links it in place, so an
// interrupted run never leaves a half-written file that would later be kept
// as "already there", and a file that appeared meanwhile is not replaced.
bool WriteAtomically(const fs::path& path, const std::string& bytes) {
    const fs::path tmp = path.string() + ".part" + std::to_string(getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out.write(bytes.data(), std::streamsize(bytes.size()))) return false;
    }
    std::error_code ec;
    fs::create_hard_link(tmp, path, ec);
    bool ok = !ec || fs::exists(path);
    if (ec && !fs::exists(path)) {
        // A file system without hard links: a rename is still atomic.
        ec.clear();
        fs::rename(tmp, path, ec);
        ok = !ec;
    }
    fs::remove(tmp, ec);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::string(argv[1]) == "--icons") return WriteDesktopIcons(argv[2], argv[3], argv + 4, argc - 4);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n       %s --icons OUTDIR APPID SIZE...\n", argv[0], argv[0]);
        return 2;
    }
    const fs::path outDir = argv[1];
    int failures = 0;
    for (const AssetFile& file : kAssetFiles) {
        const fs::path path = outDir / file.path;
        std::error_code ec;
        if (fs::exists(path, ec)) continue;
        fs::create_directories(path.parent_path(), ec);
        if (!WriteAtomically(path, file.make())) {
            std::fprintf(stderr, "torvel_assets: cannot write %s\n", path.string().c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
