// StartUp: kit, window, assets, start values, records, music, fonts.
#include <cstring>

#include "kit/kit.h"
#include "kit/desktop/language.h"
#include "kit/desktop/player_settings.h"
#include "game/texts.h"
#include "shell/asset_report.h"
#include "shell/assets.h"
#include "records/record_keeping.h"
#include "shell/shell.h"
#include "kit/core/settings_in_force.h"

namespace {

// The window icon's resource id, which the kit shows as data/icon.png.
constexpr int kIconResource = 101;

// Reads g.shell.screenHeight, so StartUp has to set that first. It also clears the flight state
// and the font handles, so whatever fills those has to run afterwards.
void SetStartValues(Game& g) {
    // Every field not named here starts at zero.
    std::memset(&g.flight, 0, sizeof g.flight);
    std::memset(&g.title, 0, sizeof g.title);
    std::memset(&g.select, 0, sizeof g.select);
    std::memset(&g.graph, 0, sizeof g.graph);
    std::memset(g.trails, 0, sizeof g.trails);

    FlightState& f = g.flight;
    f.craftX = 320;
    f.craftY = 200;
    f.craftBaseY = g.shell.screenHeight - 200;
    f.topSpeed = -16;
    f.level = 1;
    f.damageLimit = 100;
    f.emitterX = 320;
    f.emitterY = g.shell.screenHeight;
    f.fireCooldown = 30;
    // Indexed by level directly, with entry 0 as padding: the starting level 1 reads fire rate 1
    // and thrust 8, level 10 reads 8 and 30.
    static const double kFireRate[kLevelCount + 1] = {0, 1, 2, 3, 4, 4, 4, 5, 5, 6, 8};
    static const double kThrust[kLevelCount + 1] = {0, 8, 9, 10, 11, 12, 13, 15, 17, 18, 30};
    std::memcpy(f.fireRateByLevel, kFireRate, sizeof kFireRate);
    std::memcpy(f.ballThrustByLevel, kThrust, sizeof kThrust);
    f.playCounted = 1;
    f.countdownValue = 3;
    f.markerY = f.pitY = f.dashY = g.shell.screenHeight - 200;
    // The first four are the values that md_column 0..3 in the settings file stands for; the rest
    // stay zero.
    static const int32_t kMDs[10] = {100, 30, 10, 1, 0, 0, 0, 0, 0, 0};
    std::memcpy(g.select.MDs, kMDs, sizeof kMDs);

    ShellState& s = g.shell;
    s.Scene = SceneTitle;
    s.screenshotKeyHeld = 0;
    s.lastScreenshotNumber = 0;
    s.screenshotFlash = 0;
    s.recordFileName = kRecordFileName;
    s.screenshotFileName[0] = 0;
    std::memset(s.Font, 0, sizeof s.Font);
}

}  // namespace

void GiveKitTheGame() {
    KitSetTexts(kPrintedTexts, kPrintedTextCount, kCaptionText);
    for (size_t i = 0; i < kEnglishFaceCount; ++i) {
        const EnglishFace& f = kEnglishFaces[i];
        KitSetLatinFace(f.face, f.latin, f.lineScale);
    }
    KitSetMusicFolder(kMusicFolder);
}

void StartUp(Game& g) {
    GiveKitTheGame();
    // Wipes everything stored in g before this call, so the screen size and the asset handles can
    // only be set below.
    std::memset(&g, 0, sizeof g);
    g.shell.screenWidth = kScreenWidth;
    g.shell.screenHeight = kScreenHeight;

    SetScreenMode(kScreenWidth, kScreenHeight, 32, kRefreshHz);
    SetKitLogEnabled(0);
    SetWindowCaption(kCaptionText[0]);
    SetWindowIconResource(kIconResource);
    ChangeWindowMode(1);
    KitInit();  // a failed start shows at the first PresentFrame
    SelectBackBuffer(kBackBuffer);

    // e.handle is a pointer to member: each table row names the field of g.assets that receives
    // its image.
    for (const ImageEntry& e : kImageTable) g.assets.*e.handle = LoadImage(e.path, 0);

    g.shell.frameDeadline = NowMicroseconds(0) + kFrameMicros;

    LoadRecords(g.records);

    // Entry 0 is loaded and set looping before the other sounds are loaded, which is why the loop
    // below starts at 1.
    g.assets.seHazard = LoadSound(kSoundTable[0].path, 3, -1);
    PlaySound(g.assets.seHazard, PLAY_LOOP, 1);
    for (int i = 1; i < 24; ++i) g.assets.*kSoundTable[i].handle = LoadSound(kSoundTable[i].path, 3, -1);
    // Placed after the image and sound loads, so their handles are already filled in.
    ReportMissingAssets(g);

    // Must stay ahead of the font loop and the engine frequency, as it would zero both.
    SetStartValues(g);

    for (const FontEntry& e : kFontTable) {
        int handle = CreateFontToHandle(e.face, e.size, e.thickness, e.type, -1, -1, 0, -1);
        NameFontForTrace(handle, e.entry);
        // Stored under the entry number from the table, not the loop position, so the table's
        // order is free.
        g.shell.Font[e.entry] = handle;
    }

    g.flight.engineBaseFrequency = GetSoundFrequency(g.assets.seFlight2);
}
