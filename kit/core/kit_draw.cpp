// Images, primitives, text and screen capture: traced, then rasterised
// into the kit's framebuffer.
#include "kit/core/kit_draw.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "kit/files/data_folder.h"
#include "kit/files/picture_bounds.h"
#include "kit/files/png_file.h"
#include "kit/draw/draw_queue.h"
#include "kit/draw/font.h"
#include "kit/core/kit_state.h"
#include "kit/desktop/language.h"
#include "kit/files/screenshot_file.h"
#include "kit/trace.h"
#include "kit/core/trace_line.h"

namespace {

// Counts the closing zero, so vsnprintf cuts a longer text at 511 bytes.
constexpr int kTextBufferSize = 512;
constexpr int kDefaultFontSize = 16;

bool g_decodeLater = true;

// A picture's pixels, decoded from its file the first time they are asked
// for; false when the file is damaged past its chunks (said once).
bool Decoded(size_t handle) {
    KitState& k = Kit();
    Image& img = k.images[handle];
    // Empty pixels mark a picture still waiting, so the file is read only on the first request.
    if (!img.pixels.empty()) return true;
    if (k.imageFailed[handle]) return false;
    const std::string path = KitDataPath(k.imagePaths[handle].c_str());
    if (LoadPngImage(path.c_str(), img)) return true;
    // Remembered until KitEnd, so later draws of the same handle fail at once without reading the
    // file or printing again.
    k.imageFailed[handle] = true;
    fprintf(stderr, "torvel: cannot load the picture %s: damaged or not readable\n", path.c_str());
    return false;
}

// The pointer leads into k.images and holds only until the next LoadImage, whose push_back may
// move the table.
const Image* ImageFor(int handle) {
    KitState& k = Kit();
    if (handle < 0 || handle >= int(k.images.size()) || !Decoded(size_t(handle))) return nullptr;
    return &k.images[size_t(handle)];
}

// Font handles start at 1, unlike image handles: handle 1 reads fontIndex[0], while 0 or an
// unknown handle gives -1.
int FontFor(int handle) {
    KitState& k = Kit();
    return handle >= 1 && handle <= int(k.fontIndex.size()) ? k.fontIndex[handle - 1] : -1;
}

// Kept apart from FontFor because NameFontForTrace can change the entry that is traced without
// changing the font that is drawn.
int EntryFor(int handle) {
    KitState& k = Kit();
    return handle >= 1 && handle <= int(k.fontEntry.size()) ? k.fontEntry[handle - 1] : -1;
}

// Both are tested because the drawing field starts out true, even before KitInit has run.
bool Drawing() { return Kit().started && Kit().drawing; }

const char* ImagePathForTrace(int image) {
    KitState& k = Kit();
    return image >= 0 && image < int(k.imagePaths.size()) ? k.imagePaths[image].c_str() : "-";
}

}  // namespace

void KitDecodePicturesAfterFirstFrame(bool after) { g_decodeLater = after; }

void KitDecodeWaitingPictures() {
    KitState& k = Kit();
    if (k.picturesDecoded) return;
    for (size_t i = 0; i < k.images.size(); ++i) Decoded(i);
    // Set even when some pictures failed. From here on LoadImage decodes at once, since this pass
    // won't run again before KitEnd.
    k.picturesDecoded = true;
}

int LoadImage(const char* path, int flags) {
    (void)flags;
    KitState& k = Kit();
    Image img;
    // A missing file, or one that is no picture or too large a one, is
    // refused here either way.
    if (!path) return -1;
    const std::string full = KitDataPath(path);
    const bool later = g_decodeLater && !k.picturesDecoded;
    // When decoding is put off, img stays empty, which is what Decoded takes as still waiting.
    if (later ? !PictureWithinBounds(full.c_str()) : !LoadPngImage(full.c_str(), img)) return -1;
    // Queued drawings point into the image table, which may move now.
    if (k.picture) DrawQueued(*k.picture);
    // The three tables grow together, so one handle indexes the picture, its failure mark and its
    // path.
    k.images.push_back(std::move(img));
    k.imageFailed.push_back(false);
    k.imagePaths.emplace_back(path);
    return int(k.images.size()) - 1;
}

int DrawImage(int x, int y, int image, int transparent) {
    // Traced before the handle is checked, so a bad handle still leaves a line, with "-" for its
    // path.
    if (KitTracing(TRACE_DRAW_IMAGE)) TraceLine(TRACE_DRAW_IMAGE).field(ImagePathForTrace(image)).field(x).field(y).send();
    // Looked up even when nothing is drawn, so the result for a bad or damaged picture doesn't
    // depend on whether the frame is drawn.
    const Image* img = ImageFor(image);
    if (!img) return -1;
    if (Drawing()) QueueImage(*img, Kit().blend, x, y, transparent != 0);
    return 0;
}

int DrawImageRotated(int x, int y, double scale, double angle, int image, int transparent, int flip) {
    KitTrace(TRACE_DRAW_ROTATED, "%s %d %d %.6g %.6g", ImagePathForTrace(image), x, y, scale, angle);
    const Image* img = ImageFor(image);
    if (!img) return -1;
    // The pivot is the picture's centre, kept in halves: a picture 33 wide turns about 16.5.
    if (Drawing())
        QueueImageTransformed(*img, Kit().blend, x, y, img->width / 2.0, img->height / 2.0, scale, scale, angle,
                              transparent != 0, flip != 0);
    return 0;
}

int DrawImagePivotScaled(int x, int y, int cx, int cy, double sx, double sy, double angle, int image,
                         int transparent, int flip) {
    KitTrace(TRACE_DRAW_PIVOT, "%s %d %d %d %d %.6g %.6g %.6g", ImagePathForTrace(image), x, y, cx, cy, sx, sy,
             angle);
    const Image* img = ImageFor(image);
    if (!img) return -1;
    if (Drawing())
        QueueImageTransformed(*img, Kit().blend, x, y, cx, cy, sx, sy, angle, transparent != 0, flip != 0);
    return 0;
}

unsigned MakeColor(int r, int g, int b) {
    // Each channel keeps its low 8 bits, so values wrap rather than clamp: 256 becomes 0 and -1
    // becomes 255. MakeColor(255, 128, 0) gives 0xFF8000.
    return (unsigned(r) & 0xFF) << 16 | (unsigned(g) & 0xFF) << 8 | (unsigned(b) & 0xFF);
}

int SetBlendMode(int mode, int param) {
    if (KitTracing(TRACE_BLEND)) TraceLine(TRACE_BLEND).field(mode).field(param).send();
    // Unseen frames leave the blend state alone, so the next seen drawing finds the mode set
    // before them.
    if (Kit().unseen) return 0;
    BlendState& b = Kit().blend;
    // Any mode other than alpha or add falls back to none, and param is held to 0..255.
    b.mode = (mode == BLEND_ALPHA || mode == BLEND_ADD) ? mode : BLEND_NONE;
    b.param = std::clamp(param, 0, 255);
    return 0;
}

int DrawSegment(int x1, int y1, int x2, int y2, unsigned colour, int thickness) {
    if (KitTracing(TRACE_SEGMENT))
        TraceLine(TRACE_SEGMENT).field(x1).field(y1).field(x2).field(y2).colour(colour).field(thickness).send();
    if (Drawing()) QueueSegment(Kit().blend, x1, y1, x2, y2, colour, thickness);
    return 0;
}

int DrawRect(int x1, int y1, int x2, int y2, unsigned colour, int fill) {
    if (KitTracing(TRACE_RECT))
        TraceLine(TRACE_RECT).field(x1).field(y1).field(x2).field(y2).colour(colour).field(fill).send();
    if (Drawing()) QueueRect(Kit().blend, x1, y1, x2, y2, colour, fill != 0);
    return 0;
}

int CreateFontToHandle(const char* face, int size, int thickness, int type, int charSet, int edgeSize, int italic,
                       int handle) {
    (void)charSet, (void)edgeSize, (void)italic, (void)handle;
    KitState& k = Kit();
    // The handle argument is ignored: each successful call hands out a new handle, and a null face
    // becomes an empty name.
    int index = FontCreate(face ? face : "", size, thickness, type);
    if (index < 0) return -1;
    LanguageFontMade(index, face, size, thickness, type);
    k.fontIndex.push_back(index);
    // The entry is the handle less one until NameFontForTrace replaces it: the first font has
    // entry 0 and handle 1.
    k.fontEntry.push_back(int(k.fontIndex.size()) - 1);
    // With warmFontsLater set, ClearBackBuffer warms the fonts in the background instead.
    if (Kit().canDraw && !Kit().warmFontsLater) FontWarmAll();  // start-up pays for the atlas, not a frame
    return int(k.fontIndex.size());
}

void KitSetUnseen(bool unseen) {
    KitState& k = Kit();
    // A repeated call must stop here: a second true would save the already cleared drawing flag,
    // and the later false would then restore false.
    if (k.unseen == unseen) return;
    static bool drawingHeld = false;
    if (unseen) {
        drawingHeld = k.drawing;
        k.drawing = false;
    } else {
        k.drawing = drawingHeld;
    }
    k.unseen = unseen;
    TraceHold(unseen);
}

void NameFontForTrace(int handle, int entry) {
    KitState& k = Kit();
    if (handle >= 1 && handle <= int(k.fontEntry.size())) k.fontEntry[handle - 1] = entry;
}

namespace {

// Formats, traces and draws one text: as a PrintText line for TRACE_TEXT,
// else as a PrintTextWithFont line naming the game's font entry.
int PrintFormatted(TraceKind kind, int x, int y, unsigned colour, int fontIndex, int entry, const char* format,
                   va_list args) {
    // Nobody reads the text of a frame that is neither traced nor drawn.
    if (!KitTracing(kind) && !Drawing()) return fontIndex < 0 ? -1 : 0;
    char text[kTextBufferSize];
    // The format is swapped before the values go in, so the one returned must take the same
    // argument types in the same order. PutTextInLanguage then works on the finished text in
    // place, within the same buffer.
    vsnprintf(text, sizeof text, TextInLanguage(format), args);
    PutTextInLanguage(text, sizeof text);
    if (KitTracing(kind)) {
        // 1027 bytes leave room for 511 characters written as two each, a pair of quotes and the
        // closing zero.
        char quoted[kTextBufferSize * 2 + 3];
        QuoteForTrace(text, quoted, sizeof quoted);
        TraceLine line(kind);
        line.field(x).field(y).colour(colour);
        if (kind == TRACE_TEXT_FONT) line.field(entry);
        line.field(quoted).send();
    }
    // Tested after tracing, so a text with a missing font is still recorded.
    if (fontIndex < 0) return -1;
    // The font is exchanged only here, so the entry traced above stays the game's own.
    if (Drawing()) QueueText(Kit().blend, FontInLanguage(fontIndex), x, y, colour, text);
    return 0;
}

}  // namespace

int PrintText(int x, int y, unsigned colour, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The result is dropped: PrintText returns 0 even without a default font, while
    // PrintTextWithFont passes on -1 for a bad handle.
    PrintFormatted(TRACE_TEXT, x, y, colour, Kit().defaultFont, -1, format, args);
    va_end(args);
    return 0;
}

int PrintTextWithFont(int x, int y, unsigned colour, int font, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int result = PrintFormatted(TRACE_TEXT_FONT, x, y, colour, FontFor(font), EntryFor(font), format, args);
    va_end(args);
    return result;
}

void KitDrawInit() {
    KitState& k = Kit();
    // Not entered in fontIndex, so the game's own handles still start at 1.
    k.defaultFont = FontCreate("", kDefaultFontSize, 1, FONT_PLAIN);
    LanguageFontMade(k.defaultFont, "", kDefaultFontSize, 1, FONT_PLAIN);
    if (k.canDraw && !k.warmFontsLater) FontWarmAll();
}

int SaveDrawScreen(int x1, int y1, int x2, int y2, const char* fileName, int type, int jpegQuality,
                   int pngCompression, int unused) {
    (void)type, (void)jpegQuality, (void)pngCompression, (void)unused;
    KitTrace(TRACE_SAVE_SCREEN, "%s", fileName ? fileName : "");
    KitState& k = Kit();
    if (!k.started || !fileName) return -1;
    // Queued drawings must reach the pixels before they are saved. Reading k.picture rather than
    // the composed copy keeps overlays and notices out of the screenshot.
    DrawQueued(*k.picture);
    return SaveScreenshotFiles(*k.picture, x1, y1, x2, y2, fileName) ? 0 : -1;
}
