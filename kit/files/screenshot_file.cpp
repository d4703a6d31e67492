#include "kit/files/screenshot_file.h"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "kit/draw/bands.h"
#include "kit/files/atomic_file.h"
#include "kit/files/bmp_file.h"

namespace {

constexpr int kMaxWidth = Framebuffer::kWidth;
constexpr int kMaxHeight = Framebuffer::kHeight;
constexpr int kPngCompression = 6;
// libpng and its deflate state for one picture fit well inside this; it is
// handed out from a fixed block, so no frame ever allocates for a PNG.
constexpr size_t kPngArenaBytes = size_t(2) << 20;
constexpr mode_t kPictureMode = 0644;

struct Arena {
    alignas(16) unsigned char bytes[kPngArenaBytes];
    size_t used = 0;
};

struct PngWrite {
    Arena* arena;
    int fd;
    int error;
};

png_voidp ArenaAlloc(png_structp png, png_alloc_size_t size) {
    PngWrite* w = static_cast<PngWrite*>(png_get_mem_ptr(png));
    const size_t rounded = (size + 15) & ~size_t(15);
    if (rounded > kPngArenaBytes - w->arena->used) return nullptr;
    void* p = w->arena->bytes + w->arena->used;
    w->arena->used += rounded;
    return p;
}

void ArenaFree(png_structp, png_voidp) {}  // the whole block is reused by the next picture

void PngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarn(png_structp, png_const_charp) {}

void PngWriteBytes(png_structp png, png_bytep data, size_t size) {
    PngWrite* w = static_cast<PngWrite*>(png_get_io_ptr(png));
    if (!WriteWhole(w->fd, data, size)) {
        w->error = errno;
        png_error(png, "write");
    }
}

void PngFlush(png_structp) {}

// What the PNG thread works on: one picture at a time.
struct Writer {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    std::thread thread;
    bool running = false;
    bool pending = false;
    bool stop = false;
    int width = 0;
    int height = 0;
    uint32_t pixels[kMaxWidth * kMaxHeight];
    char path[PATH_MAX];
    // The BMP, written whole under its temporary name, waits for its PNG.
    int bmpFd = -1;
    char bmpTemp[PATH_MAX];
    char bmpPath[PATH_MAX];
    // The last failure, until taken.
    bool failed = false;
    int failedError = 0;
    char failedPath[PATH_MAX];
};

Writer& TheWriter() {
    // Default-initialised on purpose: the picture buffer's pages are touched
    // only by the first screenshot, not paid for in memory by every start.
    static Writer* writer = new Writer;  // lives to the end of the process
    return *writer;
}

Arena& TheArena() {
    static Arena* arena = new Arena;  // as above: untouched until a PNG is written
    return *arena;
}

bool WritePngFile(const char* path, const uint32_t* pixels, int width, int height) {
    char temp[PATH_MAX];
    const int fd = AtomicFileBegin(path, kPictureMode, temp, sizeof temp);
    if (fd < 0) return false;
    if (!WritePng(fd, pixels, width, height)) {
        AtomicFileDiscard(fd, temp);
        return false;
    }
    return AtomicFileCommitNew(fd, temp, path);
}

// Only the writer touches the picture while it is pending. The PNG goes
// into place before the BMP, so a BMP is never left without its PNG; a PNG
// that failed still lets the BMP in. Called and left with the lock held.
void PutPairInPlace(Writer* w, std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    const bool pngOk = WritePngFile(w->path, w->pixels, w->width, w->height);
    const int pngError = errno;
    const bool bmpOk = AtomicFileCommitNew(w->bmpFd, w->bmpTemp, w->bmpPath);
    const int bmpError = errno;
    lock.lock();
    w->bmpFd = -1;
    if (!pngOk || !bmpOk) {
        w->failed = true;
        w->failedError = bmpOk ? pngError : bmpError;
        snprintf(w->failedPath, sizeof w->failedPath, "%s", bmpOk ? w->path : w->bmpPath);
    }
}

void WriterLoop(Writer* w) {
    std::unique_lock<std::mutex> lock(w->mutex);
    for (;;) {
        w->wake.wait(lock, [w] { return w->pending || w->stop; });
        if (!w->pending) return;
        PutPairInPlace(w, lock);
        w->pending = false;
        w->done.notify_all();
    }
}

// Names made absolute now: the working folder may change before the thread
// gets to them.
bool AbsoluteName(const char* name, char* out, size_t outSize) {
    char cwd[PATH_MAX];
    if (name[0] == '/' || !getcwd(cwd, sizeof cwd)) return snprintf(out, outSize, "%s", name) < int(outSize);
    return snprintf(out, outSize, "%s/%s", cwd, name) < int(outSize);
}

// The PNG's name: the BMP's with ".png" in place of ".bmp" (or added).
bool PngNameFor(const char* bmpPath, char* out, size_t outSize) {
    const size_t length = strlen(bmpPath);
    const bool bmp = length >= 4 && strcmp(bmpPath + length - 4, ".bmp") == 0;
    const int keep = int(bmp ? length - 4 : length);
    char name[PATH_MAX];
    if (snprintf(name, sizeof name, "%.*s.png", keep, bmpPath) >= int(sizeof name)) return false;
    return AbsoluteName(name, out, outSize);
}

}  // namespace

bool WritePng(int fd, const uint32_t* pixels, int width, int height) {
    Arena& arena = TheArena();
    arena.used = 0;
    PngWrite w{&arena, fd, EIO};
    static unsigned char row[kMaxWidth * 3];
    if (width <= 0 || height <= 0 || width > kMaxWidth) {
        errno = EINVAL;
        return false;
    }
    png_structp png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngWarn, &w,
                                                ArenaAlloc, ArenaFree);
    if (!png) {
        errno = ENOMEM;
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        errno = w.error;
        return false;
    }
    png_set_write_fn(png, &w, PngWriteBytes, PngFlush);
    png_set_compression_level(png, kPngCompression);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const uint32_t* p = pixels + size_t(y) * width;
        for (int x = 0; x < width; ++x) {
            row[3 * x] = (p[x] >> 16) & 0xFF;
            row[3 * x + 1] = (p[x] >> 8) & 0xFF;
            row[3 * x + 2] = p[x] & 0xFF;
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

void ScreenshotWriterStart() {
    // Without threads SaveScreenshotFiles writes the PNG itself.
    if (!kHaveThreads) return;
    Writer& w = TheWriter();
    TheArena();
    std::lock_guard<std::mutex> lock(w.mutex);
    if (w.running) return;
    w.stop = false;
    w.thread = std::thread(WriterLoop, &w);
    w.running = true;
}

void ScreenshotWriterStop() {
    Writer& w = TheWriter();
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        if (!w.running) return;
        w.stop = true;
        w.wake.notify_all();
    }
    w.thread.join();  // the thread finishes a pending picture first
    w.running = false;
    w.failed = false;  // a failure nobody took ends with the session
}

void WaitForScreenshots() {
    Writer& w = TheWriter();
    std::unique_lock<std::mutex> lock(w.mutex);
    w.done.wait(lock, [&w] { return !w.pending; });
}

bool SaveScreenshotFiles(const Framebuffer& fb, int x1, int y1, int x2, int y2, const char* path) {
    char bmp[PATH_MAX];
    char temp[PATH_MAX];
    char png[PATH_MAX];
    if (!AbsoluteName(path, bmp, sizeof bmp) || !PngNameFor(path, png, sizeof png)) {
        errno = ENAMETOOLONG;
        return false;
    }
    Writer& w = TheWriter();
    std::unique_lock<std::mutex> lock(w.mutex);
    // One picture at a time: the one before is in place before this starts.
    w.done.wait(lock, [&w] { return !w.pending; });
    const int fd = AtomicFileBegin(bmp, kPictureMode, temp, sizeof temp);
    if (fd < 0) return false;
    // SaveBmp writes through its own handle; fd keeps the file to flush.
    errno = 0;
    if (!SaveBmp(fb, x1, y1, x2, y2, temp)) {
        if (errno == 0) errno = EIO;
        AtomicFileDiscard(fd, temp);
        return false;
    }
    if (!w.running && kHaveThreads) return AtomicFileCommitNew(fd, temp, bmp);

    x1 = std::max(x1, 0), y1 = std::max(y1, 0);
    x2 = std::min(x2, kMaxWidth), y2 = std::min(y2, kMaxHeight);
    w.width = x2 - x1;
    w.height = y2 - y1;
    for (int y = 0; y < w.height; ++y)
        memcpy(w.pixels + size_t(y) * w.width, fb.pixels + size_t(y1 + y) * kMaxWidth + x1,
               sizeof(uint32_t) * size_t(w.width));
    snprintf(w.path, sizeof w.path, "%s", png);
    w.bmpFd = fd;
    snprintf(w.bmpTemp, sizeof w.bmpTemp, "%s", temp);
    snprintf(w.bmpPath, sizeof w.bmpPath, "%s", bmp);
    if (!kHaveThreads) {
        // No thread to hand it to: the same pair, put in place here and now.
        PutPairInPlace(&w, lock);
        return true;
    }
    w.pending = true;
    w.wake.notify_all();
    return true;
}

bool TakePngFailure(int& error, char* path, size_t pathSize) {
    Writer& w = TheWriter();
    std::lock_guard<std::mutex> lock(w.mutex);
    if (!w.failed) return false;
    w.failed = false;
    error = w.failedError;
    snprintf(path, pathSize, "%s", w.failedPath);
    return true;
}
