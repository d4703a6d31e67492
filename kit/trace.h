// A text log of the kit calls a frame makes, one line per call, used by the
// headless mode (replays, bug reports) and by the tests.
#pragma once

#include <cstdarg>

enum TraceKind : unsigned {
    TRACE_SCENE = 1u << 0,
    TRACE_PLAY_SOUND = 1u << 1,
    TRACE_STOP_SOUND = 1u << 2,
    TRACE_SOUND_VOLUME = 1u << 3,
    TRACE_SOUND_FREQUENCY = 1u << 4,
    TRACE_TEXT_FONT = 1u << 5,
    TRACE_TEXT = 1u << 6,
    TRACE_DRAW_IMAGE = 1u << 7,
    TRACE_DRAW_ROTATED = 1u << 8,
    TRACE_DRAW_PIVOT = 1u << 9,
    TRACE_SEGMENT = 1u << 10,
    TRACE_RECT = 1u << 11,
    TRACE_BLEND = 1u << 12,
    TRACE_SAVE_SCREEN = 1u << 13,
    TRACE_RECORD_WRITE = 1u << 14,
    TRACE_ALL = (1u << 15) - 1,
};

using TraceSink = void (*)(void* context, const char* line);

// Starts tracing the kinds in mask to sink; a null sink stops tracing.
void KitSetTrace(TraceSink sink, void* context, unsigned mask);
// True while some kind in mask is traced (lets callers skip formatting).
bool KitTracing(unsigned mask);
// Writes "FRAME NAME rest" for the kind, if it is traced.
void KitTrace(TraceKind kind, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The kind for a name such as "PlaySound" (0 for an unknown name).
unsigned TraceKindByName(const char* name);
// Frames presented so far: the number of the frame being built.
long KitFrameNumber();
