// Work on horizontal bands of the framebuffer shared with one persistent
// helper thread. Each band is drawn by one thread and bands never overlap,
// so the pixels are the same whoever draws which band.
#pragma once

#include <cstdint>

// False in a build without threads (the browser's, built single-threaded):
// the helper, the font warmer and the PNG writer are not started and their
// work is done on the caller, to the same pixels and bytes.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kHaveThreads = false;
#else
constexpr bool kHaveThreads = true;
#endif

// Draws rows [y0, y1) for the job.
using BandRows = void (*)(const void* job, int y0, int y1);

// Starts the helper (once; at start-up, so no frame pays for a thread).
// Without it, or with one processor, RunBands draws on the caller alone.
void BandsStart();
// Joins the helper; BandsStart may start it again.
void BandsStop();
// Rows [y0, y1) in chunks that the caller and the helper claim in turn;
// returns once every chunk is drawn. A second thread calling meanwhile
// draws its job alone. Jobs smaller than a few chunks' worth
// of pixels run on the caller: a hand-over costs more than it saves.
void RunBands(const void* job, BandRows draw, int y0, int y1, int pixelsPerRow);
// The same for a job worth sharing however small it looks, in chunks of
// chunkRows rows (a queued frame: each chunk walks its own command list).
// order, when given, lists every chunk once, in the order to claim them
// (the heaviest first, so the last ones claimed are short and neither
// thread waits long for the other at the end); it must stay put until the
// call returns.
void RunBandsInChunks(const void* job, BandRows draw, int y0, int y1, int chunkRows,
                      const uint16_t* order = nullptr);
// True while the helper is there to share with.
bool BandsRunning();
// Narrows [y0, y1) to the rows the calling thread may draw: all of them,
// unless it is drawing one chunk of a shared job, whose drawing calls each
// keep to that chunk's rows. RunBands called inside a chunk draws there
// at once.
void BandClipRows(int& y0, int& y1);
