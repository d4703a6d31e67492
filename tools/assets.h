// The generated asset files: every picture and sound the game loads, each
// made from code by one function.
#pragma once

#include <string>

// The engine loop's own sample rate. The game plays it from this rate
// - 3000 Hz at rest to + 7000 Hz at top speed: 19050..29050 Hz, from a
// little below its natural pitch to a fourth above.
constexpr int kEngineRate = 22050;
// Every other sound.
constexpr int kSoundRate = 44100;

struct AssetFile {
    const char* path;  // relative to the data folder
    std::string (*make)();
};

constexpr int kAssetFileCount = 37;
// The generator's list of the files it wrote, in the data folder.
constexpr const char* kManifestFile = "generated.txt";
extern const AssetFile kAssetFiles[kAssetFileCount];

// Pictures.
std::string MakeCraft();
std::string MakeFlame();
std::string MakeHitOverlay();
std::string MakeBackground();
std::string MakeRingDot();
std::string MakeLaserBall();
std::string MakeTitle();
std::string MakeEnterPrompt();
std::string MakeRetire();
std::string MakePit();
std::string MakeDash();
std::string MakeGraphPoint();
std::string MakeIcon();
// The icon's artwork is designed at 64 x 64; the desktop gets it at these sizes.
constexpr int kIconDesignSize = 64;
std::string MakeIconOfSize(int size);
// torvel_assets --icons OUTDIR APPID SIZE...: the hicolor theme's icon files
// under OUTDIR. Returns the exit code.
int WriteDesktopIcons(const char* outDir, const char* appId, const char* const* sizes, int count);

// Sounds.
std::string MakeMusic();
std::string MakeShoot();
std::string MakeHit();
std::string MakeCountBeep();
std::string MakeGo();
std::string MakeAlarm();
std::string MakeCheck();
std::string MakeClear();
std::string MakeRecordJingle();
std::string MakeEngineStart();
std::string MakeEngineLoop();
std::string MakeGameStart();
std::string MakeSelectUp();
std::string MakeSelectDown();
std::string MakeRefuse();
std::string MakeMdUp();
std::string MakeMdDown();
std::string MakeRepair();
std::string MakeReturn();
std::string MakeStartJingle();
std::string MakeGraphUp();
std::string MakeGraphDown();
std::string MakeGraphOpen();
std::string MakeBestChime();
