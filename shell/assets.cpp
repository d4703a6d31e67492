/*
 * Ties each data file to the Assets member that holds its handle, and lists the fonts with their
 * settings. The rows are plain constants: code that walks a table reaches the handle through the
 * member pointer, as the missing-asset report does when it counts negative handles. Including the
 * header matters here, since its extern declarations give these const arrays external linkage.
 */
#include "shell/assets.h"

#include "kit/kit.h"

// The bound 12 stands here and in the header, so change both when adding a row. A bound larger
// than the list would leave rows with a null path and a null member pointer.
const ImageEntry kImageTable[12] = {
    {"data/image/Crasher4.png", &Assets::imgCrasher4},
    {"data/image/fire.png", &Assets::imgFire},
    {"data/image/hitpng.png", &Assets::imgHitpng},
    {"data/image/rloop.png", &Assets::imgRloop},
    {"data/image/321.png", &Assets::img321},
    {"data/image/laserball.png", &Assets::imgLaserball},
    {"data/title/title.png", &Assets::imgTitle},
    {"data/title/ent.png", &Assets::imgEnt},
    {"data/image/retire.png", &Assets::imgRetire},
    {"data/image/pit.png", &Assets::imgPit},
    {"data/image/dash.png", &Assets::imgDash},
    {"data/image/gsc.png", &Assets::imgGsc},
};

// Row 0 must stay first, and it is the only path under kMusicFolder.
const SoundEntry kSoundTable[24] = {
    {"data/bgm/Hazard.wav", &Assets::seHazard},
    {"data/se/shoot.wav", &Assets::seShoot},
    {"data/se/hit.wav", &Assets::seHit},
    {"data/se/321.wav", &Assets::se321},
    {"data/se/Go.wav", &Assets::seGo},
    {"data/se/error.wav", &Assets::seError},
    {"data/se/check.wav", &Assets::seCheck},
    {"data/se/clear.wav", &Assets::seClear},
    {"data/se/high.wav", &Assets::seHigh},
    {"data/se/engstart.wav", &Assets::seEngstart},
    {"data/se/flight2.wav", &Assets::seFlight2},
    {"data/se/gamestart.wav", &Assets::seGamestart},
    {"data/se/selup.wav", &Assets::seSelup},
    {"data/se/seldown.wav", &Assets::seSeldown},
    {"data/se/seler.wav", &Assets::seSeler},
    {"data/se/selmdup.wav", &Assets::seSelmdup},
    {"data/se/selmddown.wav", &Assets::seSelmddown},
    {"data/se/damdown.wav", &Assets::seDamdown},
    {"data/se/return.wav", &Assets::seReturn},
    {"data/se/gmstmodeindf.wav", &Assets::seGmstmodeindf},
    {"data/se/gscup.wav", &Assets::seGscup},
    {"data/se/gscdown.wav", &Assets::seGscdown},
    {"data/se/graph.wav", &Assets::seGraph},
    {"data/se/gsch.wav", &Assets::seGsch},
};

// The first number is the entry, not the row: 10 is skipped, so row 10 holds entry 11.
const FontEntry kFontTable[12] = {
    {0, "Meiryo UI", 16, 1, FONT_EDGE},
    {1, "AR P丸ゴシック体M", 16, 1, FONT_EDGE},
    {2, "consolas", 16, 1, FONT_EDGE},
    {3, "Impact", 32, 5, FONT_PLAIN},
    {4, "Impact", 50, 10, FONT_PLAIN},
    {5, "Meiryo UI", 18, 1, FONT_PLAIN},
    {6, "AR P丸ゴシック体M", 32, 10, FONT_EDGE},
    {7, "consolas", 32, 10, FONT_PLAIN},
    {8, "AR P丸ゴシック体M", 16, 5, FONT_EDGE},
    {9, "consolas", 12, 5, FONT_PLAIN},
    {11, "AR P丸ゴシック体M", 16, 3, FONT_EDGE},
    {12, "AR P丸ゴシック体M", 16, 3, FONT_EDGE},
};
