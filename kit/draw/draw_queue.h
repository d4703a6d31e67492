// A frame's drawing, kept in order and drawn when its picture is needed
// (presenting, a screenshot). Where the band helper runs, the rows are then
// drawn in strips that both cores take in turn: each strip walks only the
// drawings that reach it, in their order, so the pixels are the same as
// drawing everything at once on one thread.
#pragma once

#include <cstdint>

#include "kit/draw/raster.h"

void QueueClear();
// The image must stay where it is until DrawQueued (the kit draws the queue
// before it loads another image).
void QueueImage(const Image& img, BlendState blend, int x, int y, bool transparent);
void QueueImageTransformed(const Image& img, BlendState blend, double x, double y, double cx, double cy, double sx,
                           double sy, double angle, bool transparent, bool flip);
void QueueSegment(BlendState blend, int x1, int y1, int x2, int y2, uint32_t colour, int thickness);
void QueueRect(BlendState blend, int x1, int y1, int x2, int y2, uint32_t colour, bool fill);
// The text is copied; font is the font module's index.
void QueueText(BlendState blend, int font, int x, int y, uint32_t colour, const char* utf8);

// Draws what is queued into fb and empties the queue. A full queue draws
// itself into the framebuffer it was last drawn into (set by DrawQueued or
// QueueTarget).
void DrawQueued(Framebuffer& fb);
void QueueTarget(Framebuffer* fb);
// Forgets what is queued, undrawn (the kit stopping).
void DropQueued();
