// The call trace (kit/trace.h): the kinds by name, the printf line and the
// sink, which the kit's own TraceLine (trace_line.h) shares.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kit/core/kit_state.h"
#include "kit/core/trace_line.h"
#include "kit/trace.h"

namespace {

// Set by the caller around a kit session (a headless run, a test); KitEnd
// stops it.
struct TraceState {
    TraceSink sink = nullptr;
    void* context = nullptr;
    // Zero whenever sink is null: KitSetTrace and TraceHold both keep this, which is why KitTrace
    // calls the sink without testing it.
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

}  // namespace

void KitSetTrace(TraceSink sink, void* context, unsigned mask) {
    g_trace.sink = sink;
    g_trace.context = context;
    g_trace.mask = sink ? mask : 0;
}

// Saves the mask in a static and clears it, so KitTracing answers false until the release. Calls
// must come in pairs: a second hold before the release would save the zero mask and lose the
// kinds.
void TraceHold(bool hold) {
    static unsigned heldMask = 0;
    if (hold) {
        heldMask = g_trace.mask;
        g_trace.mask = 0;
    } else {
        g_trace.mask = g_trace.sink ? heldMask : 0;
    }
}

bool KitTracing(unsigned mask) { return (g_trace.mask & mask) != 0; }

long KitFrameNumber() { return Kit().frame; }

void KitTrace(TraceKind kind, const char* format, ...) {
    if (!(g_trace.mask & kind)) return;
    char line[1024];
    int n = snprintf(line, sizeof line, "%ld %s", Kit().frame, TraceNameOf(kind));
    // snprintf returns the length it wanted, so n is checked before it serves as an index. The
    // limit leaves room for the space and the terminator; vsnprintf cuts a message that does not
    // fit.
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
    // Used as a mask, 0 selects no kind.
    return 0;
}

void QuoteForTrace(const char* text, char* out, int outSize) {
    int n = 0;
    if (outSize < 3) return;
    out[n++] = '"';
    // One pass may write two characters, and the closing quote and terminator must still fit. With
    // outSize 8 the last pass starts at n = 4 and can fill 4 and 5, leaving 6 for the quote and 7
    // for the terminator.
    for (const char* p = text; *p && n < outSize - 3; ++p) {
        if (*p == '"' || *p == '\\') out[n++] = '\\';
        out[n++] = *p;
    }
    out[n++] = '"';
    out[n] = 0;
}
