// Trace lines built without printf must carry exactly the bytes printf
// gives: the golden replay and every recorded trace depend on them.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "kit/trace.h"
#include "kit/core/trace_line.h"

namespace {

void Keep(void* context, const char* line) { *static_cast<std::string*>(context) = line; }

TEST(TraceLine, MatchesPrintfForEveryKindOfField) {
    std::string got;
    KitSetTrace(Keep, &got, TRACE_ALL);
    struct Case {
        int a, b;
        unsigned colour;
    };
    const Case cases[] = {{0, 0, 0}, {-1, 1, 0xFFFFFF}, {INT_MIN, INT_MAX, 0x123456}, {-551, 1000000, 0xFF000080}};
    for (const Case& c : cases) {
        TraceLine(TRACE_SEGMENT).field(c.a).field(c.b).colour(c.colour).field("data/x.png").send();
        char want[1024];
        std::snprintf(want, sizeof want, "%ld DrawSegment %d %d %u,%u,%u %s", KitFrameNumber(), c.a, c.b,
                      (c.colour >> 16) & 0xFF, (c.colour >> 8) & 0xFF, c.colour & 0xFF, "data/x.png");
        EXPECT_EQ(got, want);
    }
    // A text longer than a line is cut where printf into the same buffer cuts it.
    const std::string longText(1500, 'x');
    TraceLine(TRACE_TEXT).field(1).field(longText.c_str()).send();
    char want[1024];
    std::snprintf(want, sizeof want, "%ld PrintText %d %s", KitFrameNumber(), 1, longText.c_str());
    EXPECT_EQ(got, want);
    KitSetTrace(nullptr, nullptr, 0);
}

}  // namespace
