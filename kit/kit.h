// The game kit: every service the game takes from the platform (window,
// drawing, sound, keyboard, wheel, clock, random numbers), as plain
// functions. Game code includes only this header; the backends behind it
// live in kit/ and are the only code that talks to SDL.
#pragma once

#include <cstdint>

// The one picture the kit draws and shows, and the frame it is paced to:
// 700 x 550 pixels at 60 frames per second, a frame being 16,666 us on the
// game's clock. Every other file takes these from here.
constexpr int kScreenWidth = 700;
constexpr int kScreenHeight = 550;
constexpr int kRefreshHz = 60;
constexpr int64_t kFrameMicros = 16666;

struct DateTime {
    int32_t year, month, day, hour, minute, second;
};

enum BlendModeId { BLEND_NONE = 0, BLEND_ALPHA = 1, BLEND_ADD = 2 };
enum PlayType { PLAY_ONCE = 1, PLAY_LOOP = 3 };
enum FontType { FONT_PLAIN = 2, FONT_EDGE = 35 };

// DirectInput-style scan codes, the key numbering the game is written in.
enum KeyCode {
    KEY_ESCAPE = 1,  // the window's pause key; the game itself never reads it
    KEY_BACK = 14,
    KEY_TAB = 15,  // the window's replay key at the mode select; never a game key
    KEY_W = 17,
    KEY_E = 18,
    KEY_R = 19,
    KEY_RETURN = 28,
    KEY_LCONTROL = 29,
    KEY_G = 34,
    KEY_B = 48,
    KEY_M = 50,
    KEY_SPACE = 57,
    KEY_RCONTROL = 157,
    KEY_UP = 200,
    KEY_LEFT = 203,
    KEY_RIGHT = 205,
    KEY_DOWN = 208,
};

constexpr int kBackBuffer = -2;
constexpr int kSaveBmp = 0;

// Some calls and parameters are here only so the game's call sites stay as
// written, and are ignored: SetKitLogEnabled, SelectBackBuffer (there is
// one back buffer), ChangeWindowMode (fullscreen is the player's setting),
// SetWindowIconResource for any id but the game's icon, SetScreenMode's
// colourBits, LoadImage's flags, CreateFontToHandle's charSet, edgeSize,
// italic and handle, TakeWheelNotches' reset (the notches are always
// taken), SaveDrawScreen's type, jpegQuality and pngCompression, and every
// parameter named unused.

// Window and life cycle.
int SetScreenMode(int width, int height, int colourBits, int refreshHz);
int SetKitLogEnabled(int enabled);
int SetWindowCaption(const char* caption);
int SetWindowIconResource(int id);
int ChangeWindowMode(int windowed);
int KitInit();
int SelectBackBuffer(int buffer);
int KitEnd();
int PresentFrame();
int PumpMessages();
int ClearBackBuffer();

// Images.
int LoadImage(const char* path, int flags);
int DrawImage(int x, int y, int image, int transparent);
int DrawImageRotated(int x, int y, double scale, double angle, int image, int transparent, int flip);
int DrawImagePivotScaled(int x, int y, int cx, int cy, double sx, double sy, double angle, int image,
                         int transparent, int flip);

// Primitives.
unsigned MakeColor(int r, int g, int b);
int SetBlendMode(int mode, int param);
// The strength (a blend parameter, 0..255) of a flash or tint over the whole
// picture, held to what the player's "Reduce flashing" setting allows;
// as given while it is off, as it always is in a headless run.
int LimitFlash(int strength);
int DrawSegment(int x1, int y1, int x2, int y2, unsigned colour, int thickness);
int DrawRect(int x1, int y1, int x2, int y2, unsigned colour, int fill);

// Text.
int CreateFontToHandle(const char* face, int size, int thickness, int type, int charSet, int edgeSize,
                       int italic, int handle);
int PrintText(int x, int y, unsigned colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
int PrintTextWithFont(int x, int y, unsigned colour, int font, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

// Sound.
int LoadSound(const char* path, int voices, int unused);
int PlaySound(int sound, int type, int fromTop);
int StopSound(int sound);
int SetSoundVolume(int volume, int sound);
int SetSoundFrequency(int hz, int sound);
int GetSoundFrequency(int sound);

// Input, clock, random numbers.
int IsKeyDown(int code);
double TakeWheelNotches(int reset);
int GetLocalDateTime(DateTime* out);
int64_t NowMicroseconds(int unused);
int RandomUpTo(int n);

// Screen capture.
int SaveDrawScreen(int x1, int y1, int x2, int y2, const char* fileName, int type, int jpegQuality,
                   int pngCompression, int unused);

// Extensions beyond the classic kit, used by the shell.
// Sleep for about this many microseconds (a wait that does not burn a core).
void SleepMicroseconds(int64_t us);
// Tells the trace which game font entry a handle stands for.
void NameFontForTrace(int handle, int entry);
// Reads the files named "data/..." from this folder instead (an installed
// game); empty or null: from data/ in the working folder.
void KitSetDataFolder(const char* folder);
// The desktop entry's id, given to the window so the desktop can match them.
void KitSetAppId(const char* appId);

// Replays: game frames run with recorded keys, and frames run unseen.
// Key codes are below this.
constexpr int kKeyCodeCount = 256;
// What a replay holds in the frame being built: IsKeyDown answers from
// held, TakeWheelNotches takes wheel.
struct KitKeySource {
    bool held[kKeyCodeCount];
    double wheel;
};
// While a source is set, the game's keys and wheel come from it and not
// from the player; nullptr gives the player's back.
void KitSetKeySource(KitKeySource* source);
// Frames run that nobody hears: while silent, sound does nothing.
void KitSetSilent(bool silent);
// Frames run that nobody sees: while unseen, drawing and the trace do
// nothing, and the blend mode is left as it was.
void KitSetUnseen(bool unseen);
// The random numbers' state, so a replay can start where a run started and
// hand the game's own sequence back untouched.
uint64_t KitRandomState();
void KitSetRandomState(uint64_t state);
