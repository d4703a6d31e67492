// Life cycle and the frame: the kit's start and end, the window's settings
// given before the start, and each frame's clear, present and events.
#include "kit/core/kit_core.h"

#include <cstdio>
#include <cstring>

#include "kit/core/held_frame.h"
#include "kit/core/input_clock.h"
#include "kit/core/kit_draw.h"
#include "kit/core/kit_state.h"
#include "kit/core/overlay.h"
#include "kit/core/waiting_sounds.h"
#include "kit/desktop/language.h"
#include "kit/desktop/notice.h"
#include "kit/desktop/pause_menu.h"
#include "kit/desktop/player_settings.h"
#include "kit/draw/bands.h"
#include "kit/draw/draw_queue.h"
#include "kit/draw/font.h"
#include "kit/files/data_folder.h"
#include "kit/files/font_atlas_file.h"
#include "kit/files/png_file.h"
#include "kit/files/screenshot_file.h"
#include "kit/trace.h"
#include "kit/core/settings_in_force.h"

namespace {

// Chosen by the caller for one session; KitEnd forgets them, as the
// chosen backend's owner may destroy it after.
KitBackend* g_chosenBackend = nullptr;
KitBackendMaker g_backendMaker = nullptr;

// The atlas the window game's start only checked, read with the fonts; a
// file damaged within is said here (the fonts then rasterise at run time).
void LoadFontAtlasLater() {
    std::string why;
    if (!LoadFontAtlas(why) && Kit().fontAtlasError.empty())
        std::fprintf(stderr, "torvel: cannot load the glyph atlas %s\n", why.c_str());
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

void KitUseBackend(KitBackend* backend) { g_chosenBackend = backend; }

void KitMakeBackendWith(KitBackendMaker make) { g_backendMaker = make; }

const char* KitStartError() { return Kit().startError.c_str(); }

const char* KitFontAtlasError() { return Kit().fontAtlasError.c_str(); }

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
    KitShowCaption();
    return 0;
}

int SetWindowIconResource(int id) {
    Kit().config.iconResource = id;
    return 0;
}

int ChangeWindowMode(int windowed) {
    (void)windowed;  // fullscreen is the player's setting, not the game's
    return 0;
}

int KitInit() {
    KitState& k = Kit();
    if (k.started) return 0;
    k.backend = g_chosenBackend;
    if (!k.backend && g_backendMaker) {
        k.ownedBackend.reset(g_backendMaker());
        k.backend = k.ownedBackend.get();
    }
    k.startError.clear();
    if (k.framebuffer) {
        RasterClear(*k.framebuffer);
    } else if (!(k.framebuffer = NewClearFramebuffer())) {
        k.startError = "cannot start: out of memory";
        k.backend = nullptr;
        return -1;
    }
    k.picture = k.framebuffer.get();
    DropQueued();
    QueueTarget(k.picture);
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
    KitSeedRandom(k.backend->randomSeed());
    k.mixer = std::make_unique<Mixer>(k.backend->audioRate());
    k.backend->attachMixer(k.mixer.get());
    KitApplySoundSettings();
    k.backend->applyWindowSettings(KitCurrentSettings());
    SetIconFromFile(k);
    k.frame = 0;
    k.heldMicros = 0;
    k.blend = BlendState{};
    k.started = true;
    // The atlas before the first font is warmed. The window game warms them
    // after its first frame, so it reads the atlas then, on the helper
    // thread, and checks only its header now.
    k.fontAtlasError.clear();
    if (k.canDraw && k.warmFontsLater) CheckFontAtlas(k.fontAtlasError);
    else if (k.canDraw) LoadFontAtlas(k.fontAtlasError);
    KitDrawInit();
    ScreenshotWriterStart();
    // The first frame, too, straight into the window's memory where it is
    // lent (the window as set up above), so the kit's framebuffer is not
    // written before a layer needs it.
    if (uint32_t* lent = k.canDraw ? k.backend->frameMemory(Framebuffer::kWidth, Framebuffer::kHeight) : nullptr) {
        k.picture = reinterpret_cast<Framebuffer*>(lent);
        RasterClear(*k.picture);
        QueueTarget(k.picture);
    }
    return 0;
}

int SelectBackBuffer(int buffer) {
    (void)buffer;  // there is one back buffer: the kit's framebuffer
    return 0;
}

// Each module's session state goes back to how a fresh process has it, so
// a later KitInit starts as the first did; what outlives a session says so
// where it is kept.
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
    KitForgetWaitingSounds();
    k.mixer.reset();
    BandsStop();
    FontShutdown();
    LanguageForgetFonts();
    k.images.clear();
    k.imageFailed.clear();
    k.picturesDecoded = false;
    k.imagePaths.clear();
    k.soundPaths.clear();
    k.fontIndex.clear();
    k.fontEntry.clear();
    k.defaultFont = -1;
    PauseMenuForgetFonts();
    HoldReset();
    NoticesReset();
    OverlaysReset();
    KitSetUnseen(false);
    KitSetSilent(false);
    KitSetKeySource(nullptr);
    KitSetTrace(nullptr, nullptr, 0);
    k.backend = nullptr;
    k.ownedBackend.reset();
    g_chosenBackend = nullptr;
    g_backendMaker = nullptr;
    k.started = false;
    return 0;
}

void KitKeepPicture() {
    KitState& k = Kit();
    if (!k.picture || k.picture == k.framebuffer.get()) return;
    DrawQueued(*k.picture);
    std::memcpy(k.framebuffer->pixels, k.picture->pixels, sizeof k.framebuffer->pixels);
    k.picture = k.framebuffer.get();
    QueueTarget(k.picture);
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
    return closed && !KitAskBeforeClosing() ? closed : KitHoldIfNeeded();
}

int ClearBackBuffer() {
    KitState& k = Kit();
    if (!k.started) return -1;
    // Each frame is drawn from a clear screen, so a frame nobody looks at
    // can be skipped whole without changing any other.
    k.drawing = k.canDraw && k.backend->pixelsWanted();
    KitDecodeWaitingPictures();
    KitDecodeWaitingSounds();
    if (k.warmFontsLater) {
        k.warmFontsLater = false;
        FontWarmAllInBackground(LoadFontAtlasLater);
    }
    if (k.drawing) {
        // Straight into the window's memory when the window lends it, so
        // presenting copies nothing; only while no layer is shown over the
        // frame (a layered copy is what the window then shows).
        DrawQueued(*k.picture);
        uint32_t* lent = KitAnyLayerShown() ? nullptr : k.backend->frameMemory(Framebuffer::kWidth, Framebuffer::kHeight);
        k.picture = lent ? reinterpret_cast<Framebuffer*>(lent) : k.framebuffer.get();
        QueueTarget(k.picture);
        QueueClear();
    }
    return 0;
}
