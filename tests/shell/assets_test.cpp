// The generated assets: the generator makes exactly the files the game
// loads, in the formats and sizes the drawing relies on, the same bytes on
// every run, never over a file that is there; the loops join cleanly; and
// the kit loads every one of them.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "shell/assets.h"
#include "tests/support/game_fixture.h"
#include "tools/assets.h"

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

uint32_t Le16(const std::string& b, size_t at) { return uint8_t(b[at]) | uint32_t(uint8_t(b[at + 1])) << 8; }
uint32_t Le32(const std::string& b, size_t at) { return Le16(b, at) | Le16(b, at + 2) << 16; }
uint32_t Be32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint8_t(b[at + 3]);
}

struct PngInfo {
    bool ok = false;
    uint32_t width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
};

PngInfo ReadPngHeader(const std::string& b) {
    PngInfo info;
    static const char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    if (b.size() < 33 || std::memcmp(b.data(), kSignature, 8) != 0 || b.compare(12, 4, "IHDR") != 0) return info;
    info.ok = true;
    info.width = Be32(b, 16);
    info.height = Be32(b, 20);
    info.bitDepth = uint8_t(b[24]);
    info.colourType = uint8_t(b[25]);
    return info;
}

struct WavInfo {
    bool ok = false;
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<int16_t> samples;  // interleaved
    size_t frames() const { return channels ? samples.size() / size_t(channels) : 0; }
};

WavInfo ReadWav(const std::string& b) {
    WavInfo w;
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return w;
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        const uint32_t size = Le32(b, at + 4);
        const size_t body = at + 8;
        if (body + size > b.size()) return w;
        if (id == "fmt " && size >= 16) {
            w.format = int(Le16(b, body));
            w.channels = int(Le16(b, body + 2));
            w.rate = int(Le32(b, body + 4));
            w.bits = int(Le16(b, body + 14));
            haveFormat = true;
        } else if (id == "data" && haveFormat) {
            w.samples.resize(size / 2);
            std::memcpy(w.samples.data(), b.data() + body, w.samples.size() * 2);
            w.ok = true;
            return w;
        }
        at = body + size + (size & 1);
    }
    return w;
}

// A fresh empty folder, removed at the end.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "torvel-assets-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The files of a folder, by path relative to it, with their bytes.
std::map<std::string, std::string> Contents(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) out[fs::relative(e.path(), root).generic_string()] = ReadBytes(e.path());
    return out;
}

// Paths relative to data/ of every file the game loads, plus the icon and
// the generator's list of what it wrote.
std::set<std::string> GameFiles() {
    std::set<std::string> files{"icon.png", kManifestFile};
    for (const ImageEntry& e : kImageTable) files.insert(std::string(e.path).substr(5));
    for (const SoundEntry& e : kSoundTable) files.insert(std::string(e.path).substr(5));
    return files;
}

#ifdef TORVEL_ASSETS_TOOL
int RunGenerator(const fs::path& outDir) {
    const std::string command = std::string("\"") + TORVEL_ASSETS_TOOL + "\" \"" + outDir.string() + "\"";
    return std::system(command.c_str());
}

// Generates once into a folder shared by the tests of this suite.
class AssetsGenerated : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new TempFolder();
        status_ = RunGenerator(folder_->path());
        files_ = new std::map<std::string, std::string>(Contents(folder_->path()));
    }
    static void TearDownTestSuite() {
        delete files_;
        delete folder_;
    }
    static const std::string& File(const std::string& name) { return files_->at(name); }

    static TempFolder* folder_;
    static int status_;
    static std::map<std::string, std::string>* files_;
};
TempFolder* AssetsGenerated::folder_ = nullptr;
int AssetsGenerated::status_ = -1;
std::map<std::string, std::string>* AssetsGenerated::files_ = nullptr;

TEST_F(AssetsGenerated, MakesExactlyTheFilesTheGameLoadsTheSameOnEveryRun) {
    ASSERT_EQ(status_, 0);
    std::set<std::string> made;
    for (const auto& f : *files_) made.insert(f.first);
    EXPECT_EQ(made, GameFiles());

    TempFolder second;
    ASSERT_EQ(RunGenerator(second.path()), 0);
    const auto again = Contents(second.path());
    ASSERT_EQ(again.size(), files_->size());
    for (const auto& f : *files_) EXPECT_TRUE(again.at(f.first) == f.second) << f.first << " differs between runs";
}

// Exact sizes where the game places a picture by a fixed point or tiles it
// over the screen; bounds where only the look depends on the size.
TEST_F(AssetsGenerated, PicturesAreRgbaPngsOfTheSizesTheDrawingReliesOn) {
    struct Case {
        const char* file;
        uint32_t minW, maxW, minH, maxH;
    };
    const Case cases[] = {
        {"image/rloop.png", 700, 700, 550, 550},     {"image/hitpng.png", 700, 700, 550, 550},
        {"image/Crasher4.png", 60, 60, 60, 60},      {"image/fire.png", 10, 10, 16, 64},
        {"image/laserball.png", 24, 32, 24, 32},     {"image/321.png", 6, 16, 6, 16},
        {"image/gsc.png", 6, 16, 6, 16},             {"image/pit.png", 40, 48, 40, 48},
        {"image/dash.png", 40, 48, 40, 48},          {"image/retire.png", 200, 700, 60, 300},
        {"title/title.png", 450, 700, 120, 400},     {"title/ent.png", 150, 700, 20, 120},
        {"icon.png", 64, 64, 64, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const PngInfo png = ReadPngHeader(File(c.file));
        ASSERT_TRUE(png.ok);
        EXPECT_EQ(png.bitDepth, 8);
        EXPECT_EQ(png.colourType, 6);  // RGBA: the game draws them with transparency
        EXPECT_GE(png.width, c.minW);
        EXPECT_LE(png.width, c.maxW);
        EXPECT_GE(png.height, c.minH);
        EXPECT_LE(png.height, c.maxH);
    }
}

TEST_F(AssetsGenerated, SoundsAre16BitPcmAtTheirRates) {
    for (const SoundEntry& e : kSoundTable) {
        const std::string name = std::string(e.path).substr(5);
        SCOPED_TRACE(name);
        const WavInfo w = ReadWav(File(name));
        ASSERT_TRUE(w.ok);
        EXPECT_EQ(w.format, 1);
        EXPECT_EQ(w.bits, 16);
        EXPECT_TRUE(w.channels == 1 || w.channels == 2);
        EXPECT_EQ(w.rate, name == "se/flight2.wav" ? kEngineRate : kSoundRate);
        EXPECT_GT(w.frames(), size_t(w.rate) / 50);  // more than a click
        int16_t peak = 0;
        for (int16_t s : w.samples) peak = std::max<int16_t>(peak, int16_t(std::abs(int(s))));
        EXPECT_GT(peak, 3000) << "inaudible";
        EXPECT_LT(peak, 32767) << "clipped";
    }
    EXPECT_GE(ReadWav(File("bgm/Hazard.wav")).frames(), size_t(30 * kSoundRate));
}

// A looped sound clicks where its end meets its start unless that step is
// like the steps around it: compared with the sound just before the end and
// just after the start, not with its loudest drum hit.
TEST_F(AssetsGenerated, LoopsJoinWithoutAClick) {
    for (const char* name : {"se/flight2.wav", "bgm/Hazard.wav"}) {
        SCOPED_TRACE(name);
        const WavInfo w = ReadWav(File(name));
        ASSERT_TRUE(w.ok);
        const size_t n = w.frames(), ch = size_t(w.channels), near = size_t(w.rate) / 50;  // 20 ms
        ASSERT_GT(n, 2 * near);
        auto at = [&](size_t frame, size_t c) { return int(w.samples[frame * ch + c]); };
        for (size_t c = 0; c < ch; ++c) {
            int largestNear = 0;
            for (size_t i = 1; i < near; ++i) {
                largestNear = std::max(largestNear, std::abs(at(i, c) - at(i - 1, c)));
                largestNear = std::max(largestNear, std::abs(at(n - i, c) - at(n - i - 1, c)));
            }
            EXPECT_LE(std::abs(at(0, c) - at(n - 1, c)), largestNear);
        }
    }
}

TEST(AssetsGenerator, LeavesFilesThatAreThereAlone) {
    TempFolder folder;
    fs::create_directories(folder.path() / "image");
    const std::string mine = "my own pit";
    std::ofstream(folder.path() / "image/pit.png", std::ios::binary) << mine;
    ASSERT_EQ(RunGenerator(folder.path()), 0);
    EXPECT_EQ(ReadBytes(folder.path() / "image/pit.png"), mine);
    // The rest is made, and nothing half-written is left behind.
    std::set<std::string> made;
    for (const auto& f : Contents(folder.path())) made.insert(f.first);
    EXPECT_EQ(made, GameFiles());

    // A second run over a full folder changes nothing.
    const auto before = Contents(folder.path());
    ASSERT_EQ(RunGenerator(folder.path()), 0);
    EXPECT_TRUE(Contents(folder.path()) == before);
}

// A folder an older generator made: its files that still hold what it wrote
// are brought up to date; a file the player put in place of one is kept.
TEST(AssetsGenerator, RefreshesItsOwnOlderFilesButNotAPlayers) {
    TempFolder folder;
    ASSERT_EQ(RunGenerator(folder.path()), 0);
    const auto fresh = Contents(folder.path());
    const std::string older = "a sound of an older generator", mine = "my own shot";
    auto fnv = [](const std::string& bytes) {
        uint64_t h = 1469598103934665603ull;
        for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
        return h;
    };
    std::ofstream(folder.path() / "se/hit.wav", std::ios::binary) << older;
    std::ofstream(folder.path() / "se/shoot.wav", std::ios::binary) << mine;
    // The list as an older generator left it: another program, hit.wav as it wrote it.
    std::string list = ReadBytes(folder.path() / kManifestFile);
    list.replace(0, list.find('\n'), "torvel_assets 0123456789abcdef");
    char entry[32];
    std::snprintf(entry, sizeof entry, "%016llx se/hit.wav", static_cast<unsigned long long>(fnv(older)));
    const size_t at = list.find(" se/hit.wav") - 16;
    list.replace(at, std::strlen(entry), entry);
    std::ofstream(folder.path() / kManifestFile, std::ios::binary) << list;

    ASSERT_EQ(RunGenerator(folder.path()), 0);
    EXPECT_TRUE(ReadBytes(folder.path() / "se/hit.wav") == fresh.at("se/hit.wav"));
    EXPECT_EQ(ReadBytes(folder.path() / "se/shoot.wav"), mine);
    // Still the player's after a later refresh.
    ASSERT_EQ(RunGenerator(folder.path()), 0);
    EXPECT_EQ(ReadBytes(folder.path() / "se/shoot.wav"), mine);
}
#endif

// Every asset in data/ loads through the kit, and the engine loop reports
// the rate its pitch range was chosen for.
TEST(AssetsInGame, EveryAssetLoadsThroughTheKit) {
    TempWorkFolder folder;
    GameRun run;
    const Assets& a = run.game().assets;
    for (const ImageEntry& e : kImageTable) EXPECT_GE(a.*(e.handle), 0) << e.path;
    for (const SoundEntry& e : kSoundTable) EXPECT_GE(a.*(e.handle), 0) << e.path;
    EXPECT_EQ(GetSoundFrequency(a.seFlight2), kEngineRate);
    EXPECT_EQ(run.game().flight.engineBaseFrequency, kEngineRate);
}

}  // namespace
