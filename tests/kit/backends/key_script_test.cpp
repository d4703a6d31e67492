// Keys files and the start time a replay is given: their limits at the exact
// values, where an off-by-one would take a line too many or refuse a real date.
#include <gtest/gtest.h>

#include <string>

#include "kit/backends/key_script.h"
#include "tests/support/game_fixture.h"
#include "tests/support/headless_process.h"

namespace {

// count entries, every tenth a wheel turn (the limit counts both kinds).
std::string Entries(size_t count) {
    std::string text;
    text.reserve(count * 10);
    for (size_t i = 0; i < count; ++i) text += i % 10 == 9 ? "5 WHEEL 1\n" : "1 2 UP\n";
    return text;
}

}  // namespace

TEST(KeysFile, TakesExactlyItsEntryLimitAndRefusesTheNextEntry) {
    TempWorkFolder folder(false);
    // A comment and a blank line after the last entry are no entries.
    const std::string full = Entries(kMaxScriptEntries) + "# end\n\n";
    WriteTextFile("full.keys", full);
    KeyScript script;
    std::string error;
    ASSERT_TRUE(ReadKeyScript("full.keys", script, error)) << error;
    EXPECT_EQ(script.spans.size() + script.wheel.size(), kMaxScriptEntries);
    EXPECT_EQ(script.wheel.size(), kMaxScriptEntries / 10);

    for (const char* extra : {"3 4 DOWN\n", "7 WHEEL -2\n"}) {
        SCOPED_TRACE(extra);
        WriteTextFile("over.keys", full + extra);
        KeyScript over;
        EXPECT_FALSE(ReadKeyScript("over.keys", over, error));
        EXPECT_EQ(error, "over.keys:" + std::to_string(kMaxScriptEntries + 3) + ": more than " +
                             std::to_string(kMaxScriptEntries) + " entries");
    }
}

TEST(StartTime, TakesRealDatesOnlyWithTheCenturyLeapYears) {
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {"2024-02-29 12:00:00", true},   // every fourth year
        {"2023-02-29 12:00:00", false},
        {"1900-02-29 12:00:00", false},  // a century is not ...
        {"2100-02-29 12:00:00", false},
        {"1900-02-28 23:59:59", true},
        {"2000-02-29 00:00:00", true},   // ... unless the fourth
        {"2400-02-29 00:00:00", true},
        {"2000-02-30 00:00:00", false},
        {"0001-01-01 00:00:00", true},
        {"0000-01-01 00:00:00", false},
        {"9999-12-31 23:59:59", true},
        {"2026-04-31 00:00:00", false},
        {"2026-13-01 00:00:00", false},
        {"2026-12-31 23:60:00", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DateTime d{7, 7, 7, 7, 7, 7};
        EXPECT_EQ(ParseDateTime(c.text, d), c.ok);
        char back[32] = "";
        FormatDateTime(d, back, sizeof back);
        // A date taken reads back as given; a refused one leaves d alone.
        EXPECT_EQ(std::string(back), c.ok ? c.text : "0007-07-07 07:07:07");
    }
}
