// One trace line built without printf: a busy flight frame traces thousands
// of segments, and formatting them through printf cost more than the game.
// Gives exactly the bytes KitTrace's printf formats give.
#pragma once

#include "kit/trace.h"

// The kit's own side of the trace (trace.cpp): the line's start,
// "FRAME NAME", and its sending.
const char* KitTraceName(TraceKind kind);
void KitSendTrace(const char* line);
// Writes text as a quoted trace field, escaping " and \ with a backslash.
void QuoteForTrace(const char* text, char* out, int outSize);
// Stops every kind of the trace while frames are run quietly, and gives
// the kinds back after.
void TraceHold(bool hold);

class TraceLine {
public:
    // Callers check KitTracing(kind) first.
    explicit TraceLine(TraceKind kind) {
        number(KitFrameNumber());
        put(' ');
        text(KitTraceName(kind));
    }
    // Each field is preceded by one space.
    TraceLine& field(long v) {
        put(' ');
        number(v);
        return *this;
    }
    TraceLine& field(const char* s) {
        put(' ');
        text(s);
        return *this;
    }
    // A colour as "R,G,B" from 0x00RRGGBB.
    TraceLine& colour(unsigned c) {
        put(' ');
        number((c >> 16) & 0xFF);
        put(',');
        number((c >> 8) & 0xFF);
        put(',');
        number(c & 0xFF);
        return *this;
    }
    void send() {
        line_[n_] = 0;
        KitSendTrace(line_);
    }

private:
    static constexpr int kSize = 1024;  // as KitTrace: longer lines are cut
    void put(char c) {
        if (n_ < kSize - 1) line_[n_++] = c;
    }
    void text(const char* s) {
        while (*s) put(*s++);
    }
    void number(long v) {
        char digits[24];
        int k = 0;
        unsigned long u = v < 0 ? 0ul - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
        do digits[k++] = char('0' + u % 10);
        while ((u /= 10) != 0);
        if (v < 0) put('-');
        while (k > 0) put(digits[--k]);
    }
    char line_[kSize];
    int n_ = 0;
};
