// Life cycle, window, input, clock, random numbers and the call trace.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kit/draw/bands.h"
#include "kit/draw/draw_queue.h"
#include "kit/files/data_folder.h"
#include "kit/draw/font.h"
#include "kit/core/kit_state.h"
#include "kit/desktop/language.h"
#include "kit/desktop/player_settings.h"
#include "kit/files/screenshot_file.h"
#include "kit/trace.h"
#include "kit/core/trace_line.h"

namespace {

KitBackend* g_chosenBackend = nullptr;

struct TraceState {
    TraceSink sink = nullptr;
    void* context = nullptr;
    unsigned mask = 0;
} g_trace;

struct TraceName {
    const char* name;
    TraceKind kind;
};
constexpr TraceName kTraceNames[] = {
    {"Scene", TRACE_SCENE},
    {"PlaySound", TRACE_PLAY_SOUND},
    {"StopSound", TRACE_STOP_SOUND},
    {"SetSoundVolume", TRACE_SOUND_VOLUME},
    {"SetSoundFrequency", TRACE_SOUND_FREQUENCY},
    {"PrintTextWithFont", TRACE_TEXT_FONT},
    {"PrintText", TRACE_TEXT},
    {"DrawImage", TRACE_DRAW_IMAGE},
    {"DrawImageRotated", TRACE_DRAW_ROTATED},
    {"DrawImagePivotScaled", TRACE_DRAW_PIVOT},
    {"DrawSegment", TRACE_SEGMENT},
    {"DrawRect", TRACE_RECT},
    {"SetBlendMode", TRACE_BLEND},
    {"SaveDrawScreen", TRACE_SAVE_SCREEN},
    {"RecordFileWrite", TRACE_RECORD_WRITE},
};

const char* TraceNameOf(TraceKind kind) {
    for (const TraceName& t : kTraceNames)
        if (t.kind == kind) return t.name;
    return "?";
}

// splitmix64: seeds the generator's state from any 64-bit seed.
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t NextRandom() {
    // xorshift64*: small, fast, and the same sequence on every machine.
    uint64_t& s = Kit().randomState;
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    return s * 0x2545F4914F6CDD1Dull;
}

// Icon resource 101 is the game's icon, a PNG beside the other assets; a
// missing file leaves the window without one.
constexpr int kIconResource = 101;
constexpr const char* kIconFile = "data/icon.png";

void SetIconFromFile(KitState& k) {
    if (k.config.iconResource != kIconResource) return;
    Image icon;
    if (LoadPngImage(KitDataPath(kIconFile).c_str(), icon)) k.backend->setIcon(icon.pixels.data(), icon.width, icon.height);
}

}  // namespace

KitState& Kit() {
    static KitState state;
    return state;
}

void KitUseBackend(KitBackend* backend) { g_chosenBackend = backend; }

const char* KitStartError() { return Kit().startError.c_str(); }

int SetScreenMode(int width, int height, int colourBits, int refreshHz) {
    (void)colourBits;
    Kit().config.width = width;
    Kit().config.height = height;
    Kit().config.refreshHz = refreshHz;
    return 0;
}

int SetKitLogEnabled(int enabled) {
    (void)enabled;  // the kit keeps no log file
    return 0;
}

int SetWindowCaption(const char* caption) {
    LanguageCaptionGiven(caption);
    return 0;
}

int SetWindowIconResource(int id) {
    Kit().config.iconResource = id;
    return 0;
}

int ChangeWindowMode(int windowed) {
    Kit().config.windowed = windowed != 0;
    return 0;
}

int KitInit() {
    KitState& k = Kit();
    if (k.started) return 0;
    k.backend = g_chosenBackend;
    if (!k.backend) {
        k.ownedBackend.reset(KitMakeSdlBackend());
        k.backend = k.ownedBackend.get();
    }
    if (!k.framebuffer) k.framebuffer = std::make_unique<Framebuffer>();
    k.picture = k.framebuffer.get();
    DropQueued();
    QueueTarget(k.picture);
    RasterClear(*k.framebuffer);
    k.startError.clear();
    if (!k.backend || !k.backend->open(k.config, k.startError)) {
        if (k.startError.empty()) k.startError = "cannot start: the window could not be opened";
        k.backend = nullptr;
        return -1;
    }
    k.canDraw = k.drawing = k.backend->drawsPixels();
    k.warmFontsLater = k.canDraw && k.backend == k.ownedBackend.get();
    // Headless drawing runs flat out, so a second core shortens it; the
    // window has time to spare in every frame and would only pay for the
    // hand-overs.
    if (k.canDraw && !k.backend->paced()) BandsStart();
    uint64_t seed = k.backend->randomSeed();
    k.randomState = SplitMix(seed) | 1;
    k.mixer = std::make_unique<Mixer>(k.backend->audioRate());
    k.backend->attachMixer(k.mixer.get());
    KitApplySoundSettings();
    k.backend->applyWindowSettings(KitCurrentSettings());
    SetIconFromFile(k);
    k.frame = 0;
    k.heldMicros = 0;
    k.blend = BlendState{};
    k.started = true;
    KitDrawInit();
    ScreenshotWriterStart();
    return 0;
}

int SelectBackBuffer(int buffer) {
    (void)buffer;  // there is one back buffer: the kit's framebuffer
    return 0;
}

int KitEnd() {
    KitState& k = Kit();
    ScreenshotWriterStop();
    DropQueued();
    k.picture = k.framebuffer.get();  // lent memory goes with the backend
    QueueTarget(k.picture);
    if (k.backend) {
        k.backend->attachMixer(nullptr);
        k.backend->close();
    }
    k.mixer.reset();
    BandsStop();
    FontShutdown();
    LanguageForgetFonts();
    k.images.clear();
    k.imagePaths.clear();
    k.soundPaths.clear();
    k.fontIndex.clear();
    k.fontEntry.clear();
    k.defaultFont = -1;
    k.pauseFont = k.pauseSmallFont = -1;
    k.backend = nullptr;
    k.ownedBackend.reset();
    k.started = false;
    return 0;
}

int KitAddOverlay(OverlayDraw draw, void* context) {
    KitState& k = Kit();
    for (int i = 0; i < kMaxOverlays; ++i)
        if (!k.overlays[i].draw) {
            k.overlays[i] = {draw, context};
            return i;
        }
    return -1;
}

void KitRemoveOverlay(int id) {
    if (id >= 0 && id < kMaxOverlays) Kit().overlays[id] = {};
}

const Framebuffer& KitShownPicture() {
    KitState& k = Kit();
    if (k.picture) DrawQueued(*k.picture);
    return k.lastShownIsCopy ? *k.shown : *k.picture;
}

void KitKeepPicture() {
    KitState& k = Kit();
    if (!k.picture || k.picture == k.framebuffer.get()) return;
    DrawQueued(*k.picture);
    std::memcpy(k.framebuffer->pixels, k.picture->pixels, sizeof k.framebuffer->pixels);
    k.picture = k.framebuffer.get();
    QueueTarget(k.picture);
}

namespace {

bool AnyLayerShown(const KitState& k) {
    for (const KitState::Overlay& o : k.overlays)
        if (o.draw) return true;
    return false;
}

}  // namespace

// The picture to show: the framebuffer itself, or a copy with the layers
// over it, so the game's own frame never holds them.
const Framebuffer& KitComposeShown() {
    KitState& k = Kit();
    DrawQueued(*k.picture);
    k.lastShownIsCopy = AnyLayerShown(k) && k.drawing;
    if (!k.lastShownIsCopy) return *k.picture;
    // The layered copy is shown in the window surface: a frame drawn there
    // moves out first.
    KitKeepPicture();
    if (!k.shown) k.shown = std::make_unique<Framebuffer>();
    std::memcpy(k.shown->pixels, k.picture->pixels, sizeof k.shown->pixels);
    for (const KitState::Overlay& o : k.overlays)
        if (o.draw) o.draw(*k.shown, o.context);
    return *k.shown;
}

int PresentFrame() {
    KitState& k = Kit();
    if (!k.started) return -1;
    const Framebuffer& picture = KitComposeShown();
    int result = k.backend->present(picture.pixels, Framebuffer::kWidth, Framebuffer::kHeight);
    ++k.frame;
    return result;
}

int PumpMessages() {
    KitState& k = Kit();
    if (!k.started) return -1;
    const int closed = k.backend->pump();
    return closed ? closed : KitHoldIfNeeded();
}

int ClearBackBuffer() {
    KitState& k = Kit();
    if (!k.started) return -1;
    // Each frame is drawn from a clear screen, so a frame nobody looks at
    // can be skipped whole without changing any other.
    k.drawing = k.canDraw && k.backend->pixelsWanted();
    if (k.warmFontsLater) {
        k.warmFontsLater = false;
        FontWarmAllInBackground();
    }
    if (k.drawing) {
        // Straight into the window's memory when the window lends it, so
        // presenting copies nothing; only while no layer is shown over the
        // frame (a layered copy is what the window then shows).
        DrawQueued(*k.picture);
        uint32_t* lent = AnyLayerShown(k) ? nullptr : k.backend->frameMemory(Framebuffer::kWidth, Framebuffer::kHeight);
        k.picture = lent ? reinterpret_cast<Framebuffer*>(lent) : k.framebuffer.get();
        QueueTarget(k.picture);
        QueueClear();
    }
    return 0;
}

int IsKeyDown(int code) {
    KitState& k = Kit();
    return k.started && k.backend->keyDown(code) ? 1 : 0;
}

double TakeWheelNotches(int reset) {
    (void)reset;
    KitState& k = Kit();
    return k.started ? k.backend->takeWheel() : 0.0;
}

int GetLocalDateTime(DateTime* out) {
    KitState& k = Kit();
    if (!out) return -1;
    *out = k.started ? k.backend->localTime() : DateTime{};
    return 0;
}

int64_t NowMicroseconds(int unused) {
    (void)unused;
    KitState& k = Kit();
    return k.started ? k.backend->nowMicros() - k.heldMicros : 0;
}

void SleepMicroseconds(int64_t us) {
    KitState& k = Kit();
    if (k.started && us > 0) k.backend->sleepMicros(us);
}

int RandomUpTo(int n) {
    if (n <= 0) return 0;
    // Rejection keeps every value of 0..n equally likely.
    const uint64_t range = uint64_t(n) + 1;
    const uint64_t limit = UINT64_MAX - UINT64_MAX % range;
    uint64_t r;
    do r = NextRandom();
    while (r >= limit);
    return int(r % range);
}

// ---- trace ----

void KitSetTrace(TraceSink sink, void* context, unsigned mask) {
    g_trace.sink = sink;
    g_trace.context = context;
    g_trace.mask = sink ? mask : 0;
}

bool KitTracing(unsigned mask) { return (g_trace.mask & mask) != 0; }

long KitFrameNumber() { return Kit().frame; }

void KitTrace(TraceKind kind, const char* format, ...) {
    if (!(g_trace.mask & kind)) return;
    char line[1024];
    int n = snprintf(line, sizeof line, "%ld %s", Kit().frame, TraceNameOf(kind));
    if (format && *format && n > 0 && n < int(sizeof line) - 1) {
        line[n++] = ' ';
        va_list args;
        va_start(args, format);
        vsnprintf(line + n, sizeof line - n, format, args);
        va_end(args);
    }
    g_trace.sink(g_trace.context, line);
}

const char* KitTraceName(TraceKind kind) { return TraceNameOf(kind); }

void KitSendTrace(const char* line) {
    if (g_trace.sink) g_trace.sink(g_trace.context, line);
}

unsigned TraceKindByName(const char* name) {
    for (const TraceName& t : kTraceNames)
        if (strcmp(t.name, name) == 0) return t.kind;
    return 0;
}

void QuoteForTrace(const char* text, char* out, int outSize) {
    int n = 0;
    if (outSize < 3) return;
    out[n++] = '"';
    for (const char* p = text; *p && n < outSize - 3; ++p) {
        if (*p == '"' || *p == '\\') out[n++] = '\\';
        out[n++] = *p;
    }
    out[n++] = '"';
    out[n] = 0;
}

const char* ImagePathForTrace(int image) {
    KitState& k = Kit();
    return image >= 0 && image < int(k.imagePaths.size()) ? k.imagePaths[image].c_str() : "-";
}

const char* SoundPathForTrace(int sound) {
    KitState& k = Kit();
    return sound >= 0 && sound < int(k.soundPaths.size()) ? k.soundPaths[sound].c_str() : "-";
}
