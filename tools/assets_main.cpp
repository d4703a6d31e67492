// torvel_assets OUTDIR: writes every missing asset file into OUTDIR, and
// brings our own generated files up to date when the generator's output has
// changed. A file a player put in place of one of ours is never touched.
//
// How ours are told from a player's: OUTDIR/generated.txt lists the digest
// of every file this generator wrote. A file whose bytes still have its
// listed digest is ours and is rewritten when the new output differs; any
// other file is the player's. Files of a folder from before the list are
// ours when they equal what the generator made then (kPreviousOutputs).
// The list is headed by a digest of the generator program itself: while
// that is unchanged the outputs are too, and files that are there are not
// looked at, so a build stays fast.
//
// torvel_assets --icons OUTDIR APPID SIZE...: the desktop's icons.
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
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

struct KnownOutput {
    const char* path;
    uint64_t digest;
};

// The sounds as the generator made them before the list existed.
const KnownOutput kPreviousOutputs[] = {
    {"bgm/Hazard.wav", 0xdadff6d9bf63c5e4ull},      {"se/321.wav", 0xc093b28d1f3c2d2aull},
    {"se/Go.wav", 0xb28e74dd18cdf97bull},           {"se/check.wav", 0x827479994057fb8cull},
    {"se/clear.wav", 0xf635455722f54834ull},        {"se/damdown.wav", 0xfaed28e0c8c8cc3full},
    {"se/engstart.wav", 0x9e24004f8be8e739ull},     {"se/error.wav", 0x000ebd4fcf831a86ull},
    {"se/flight2.wav", 0x24586f3a918df1e9ull},      {"se/gamestart.wav", 0xe341431e5afa2683ull},
    {"se/gmstmodeindf.wav", 0xf9e5f69a616cc1c4ull}, {"se/graph.wav", 0xcc706c088f9ebb29ull},
    {"se/gscdown.wav", 0xe2ef82f704fda6c3ull},      {"se/gsch.wav", 0xd031b5832913fbc7ull},
    {"se/gscup.wav", 0x525de46185b9f340ull},        {"se/high.wav", 0xe978edd501095b8dull},
    {"se/hit.wav", 0xa726add09cbde562ull},          {"se/return.wav", 0x0ebc225c59b5760eull},
    {"se/seldown.wav", 0x165c632f78e4954aull},      {"se/seler.wav", 0xb07800e1a4fa50d4ull},
    {"se/selmddown.wav", 0x1d592e3ce988a9e0ull},    {"se/selmdup.wav", 0x7f36e478ac83fd9cull},
    {"se/selup.wav", 0x9a2b14c9b5999878ull},        {"se/shoot.wav", 0xad585b2935911e7bull},
};

// FNV-1a, 64 bits: tells our bytes from any other file.
uint64_t Digest(const std::string& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

bool ReadFile(const fs::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    bytes = ss.str();
    return true;
}

// Writes bytes under a temporary name beside path.
bool WriteBeside(const fs::path& path, const std::string& bytes, fs::path& tmp) {
    tmp = path.string() + ".part" + std::to_string(getpid());
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    return bool(out.write(bytes.data(), std::streamsize(bytes.size())));
}

// Replaces a file of ours (or the list) with new bytes, in one rename.
bool Replace(const fs::path& path, const std::string& bytes) {
    fs::path tmp;
    if (!WriteBeside(path, bytes, tmp)) return false;
    std::error_code ec;
    fs::rename(tmp, path, ec);
    return !ec;
}

// The digest of this program's own file: a new build of the generator
// may make new bytes. 0 when it cannot be read (every run then looks).
uint64_t GeneratorDigest() {
    std::string self;
    return ReadFile("/proc/self/exe", self) ? Digest(self) : 0;
}

struct Manifest {
    uint64_t generator = 0;  // 0: no list, or made by no known program
    std::map<std::string, uint64_t> digests;
};

constexpr const char* kManifestHead = "torvel_assets";

Manifest ReadManifest(const fs::path& path) {
    Manifest m;
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line)) return m;
    if (std::sscanf(line.c_str(), "torvel_assets %" SCNx64, &m.generator) != 1) m.generator = 0;
    while (std::getline(in, line)) {
        uint64_t digest = 0;
        char name[512];
        if (std::sscanf(line.c_str(), "%" SCNx64 " %511s", &digest, name) == 2) m.digests[name] = digest;
    }
    return m;
}

std::string Hex(uint64_t v) {
    char s[17];
    std::snprintf(s, sizeof s, "%016" PRIx64, v);
    return s;
}

bool WriteManifest(const fs::path& path, const Manifest& m) {
    std::ostringstream out;
    out << kManifestHead << ' ' << Hex(m.generator) << '\n';
    for (const auto& [name, digest] : m.digests) out << Hex(digest) << ' ' << name << '\n';
    return Replace(path, out.str());
}

bool MadeByPreviousGenerator(const std::string& name, uint64_t digest) {
    for (const KnownOutput& k : kPreviousOutputs)
        if (name == k.path && digest == k.digest) return true;
    return false;
}

// Writes under a temporary name and then links it in place, so an
// interrupted run never leaves a half-written file that would later be kept
// as "already there", and a file that appeared meanwhile is not replaced.
bool WriteAtomically(const fs::path& path, const std::string& bytes) {
    fs::path tmp;
    if (!WriteBeside(path, bytes, tmp)) return false;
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
    const fs::path manifestPath = outDir / kManifestFile;
    const Manifest old = ReadManifest(manifestPath);
    Manifest now;
    now.generator = GeneratorDigest();
    const bool upToDate = now.generator != 0 && old.generator == now.generator;
    int failures = 0;
    for (const AssetFile& file : kAssetFiles) {
        const fs::path path = outDir / file.path;
        const auto listed = old.digests.find(file.path);
        std::error_code ec;
        const bool there = fs::exists(path, ec);
        if (there && upToDate) {
            if (listed != old.digests.end()) now.digests[file.path] = listed->second;
            continue;
        }
        const std::string bytes = file.make();
        const uint64_t fresh = Digest(bytes);
        bool ok = true;
        if (!there) {
            fs::create_directories(path.parent_path(), ec);
            ok = WriteAtomically(path, bytes);
        } else {
            std::string current;
            if (!ReadFile(path, current)) continue;  // unreadable: not ours to judge
            const uint64_t digest = Digest(current);
            const bool ours = listed != old.digests.end() ? listed->second == digest
                                                          : digest == fresh || MadeByPreviousGenerator(file.path, digest);
            if (!ours) {
                if (listed != old.digests.end()) now.digests[file.path] = listed->second;  // stays the player's
                continue;
            }
            if (digest != fresh) ok = Replace(path, bytes);
        }
        if (ok) {
            now.digests[file.path] = fresh;
        } else {
            std::fprintf(stderr, "torvel_assets: cannot write %s\n", path.string().c_str());
            ++failures;
        }
    }
    if (!upToDate || now.digests != old.digests) {
        std::error_code ec;
        fs::create_directories(outDir, ec);
        if (!WriteManifest(manifestPath, now)) {
            std::fprintf(stderr, "torvel_assets: cannot write %s\n", manifestPath.string().c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
