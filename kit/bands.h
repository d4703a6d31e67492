// Work on horizontal bands of the framebuffer shared with one persistent
// helper thread. Each band is drawn by one thread and bands never overlap,
// so the pixels are the same whoever draws which band.
#pragma once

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
