// The include rules in README.md hold for the source tree, and the judge
// catches each kind of breach in a small tree made here (so a passing tree
// means something).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/house/include_rules.h"

namespace fs = std::filesystem;

namespace {

// A kit-like base with a window sub-room (the only SDL code) and an app
// that may see only the base's public header.
const std::string kTable =
    "Some text before.\n"
    "<!-- include rules -->\n"
    "| Room | May include | Why |\n"
    "|---|---|---|\n"
    "| `base/` | its own headers only | the bottom |\n"
    "| `base/win/` | `base/`, `<SDL*>` | the window |\n"
    "| `app/` | `base/api.h` | the program |\n"
    "<!-- end include rules -->\n"
    "Some text after.\n";

std::vector<SourceFile> BaseTree() {
    return {
        {"base/api.h", "// the public face\n"},
        {"base/win/win.h", "\n"},
        {"base/win/win.cpp", "#include \"base/win/win.h\"\n\n#include \"base/api.h\"\n#include <SDL.h>\n"},
        {"app/main.h", "\n"},
        {"app/main.cpp", "#include \"app/main.h\"\n#include \"base/api.h\"\n#include <vector>\n"},
    };
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

// Read as binary so the text arrives unchanged. A file that cannot be opened gives an empty text,
// so a missing README.md shows up as the error that there is no table.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each case adds lines to one file of a fresh tree and names every message it expects, so a
// message too many fails as surely as one too few. Pieces are matched in order: breaches come out
// before the circles they close.
TEST(IncludeRules, JudgesEachKindOfInclude) {
    struct Case {
        const char* what;
        const char* file;  // gets the lines at its end (a new file when not in the tree)
        const char* lines;
        std::vector<const char*> problems;  // a piece of each message, in order
    };
    // The cases that expect nothing matter as much as the others: they show that macros, commented
    // includes, unclaimed system headers and a room's own headers are let through.
    const Case cases[] = {
        {"the tree as made", "app/main.h", "", {}},
        {"a macro, a comment and a system header", "app/main.h",
         "#include FT_FREETYPE_H\n// #include \"base/win/win.h\"\n#include <cstdio>\n", {}},
        {"its own room and what its row names", "app/other.cpp", "#include \"app/main.h\"\n#include \"base/api.h\"\n",
         {}},
        {"a room its row does not name", "app/main.cpp", "#include \"base/win/win.h\"\n",
         {"app/main.cpp:4: includes base/win/win.h, which room app/ may not include (rule: app/ may include "
          "base/api.h)"}},
        {"a sub-room is not its parent's own room", "base/api.h", "#include \"base/win/win.h\"\n",
         {"base/api.h:2: includes base/win/win.h, which room base/ may not include",
          "rooms include each other in a circle: base/ -> base/win/ -> base/"}},
        {"an include written with spaces", "app/main.cpp", "  #  include \"base/win/win.h\"\n",
         {"app/main.cpp:4: includes base/win/win.h, which room app/ may not include"}},
        {"a header in angle brackets is judged as the project's", "app/main.cpp", "#include <base/win/win.h>\n",
         {"app/main.cpp:4: includes base/win/win.h, which room app/ may not include"}},
        {"SDL outside its room", "app/main.cpp", "#include <SDL.h>\n#include <SDL2/SDL_events.h>\n",
         {"app/main.cpp:4: includes <SDL.h>, which room app/ may not include (rule: only base/win/ may include it)",
          "app/main.cpp:5: includes <SDL2/SDL_events.h>, which room app/ may not include"}},
        {"a header no rule covers", "app/main.cpp", "#include \"vendor/lib.h\"\n",
         {"app/main.cpp:4: includes vendor/lib.h, a header in no room the rules cover"}},
        {"a header that is not there", "app/main.cpp", "#include \"base/gone.h\"\n#include \"main.h\"\n",
         {"app/main.cpp:4: includes base/gone.h, which does not exist",
          "app/main.cpp:5: includes main.h, a header in no room"}},
        {"a circle closed by a forbidden include", "base/api.h", "#include \"app/main.h\"\n",
         {"base/api.h:2: includes app/main.h, which room base/ may not include",
          "rooms include each other in a circle: app/ -> base/ -> app/ (app/main.cpp:2 includes base/api.h; "
          "base/api.h:2 includes app/main.h)"}},
    };
    const IncludeRules rules = ParseIncludeRules(kTable);
    // The cases mean nothing unless the table itself is read without errors.
    ASSERT_TRUE(rules.errors.empty()) << Joined(rules.errors);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SourceFile> tree = BaseTree();
        auto file = std::find_if(tree.begin(), tree.end(), [&](const SourceFile& f) { return f.path == c.file; });
        // A path not in the tree becomes a new file at its end. insert may move the whole vector,
        // so file is taken anew from its result.
        if (file == tree.end()) file = tree.insert(tree.end(), SourceFile{c.file, ""});
        file->text += c.lines;
        const std::vector<std::string> problems = JudgeIncludes(rules, tree);
        // An ASSERT, as the loop below indexes c.problems by the position in problems and would
        // run past its end if the counts differed. Failing here leaves the whole test, so later
        // cases do not run.
        ASSERT_EQ(problems.size(), c.problems.size()) << Joined(problems);
        for (size_t i = 0; i < problems.size(); ++i)
            EXPECT_NE(problems[i].find(c.problems[i]), std::string::npos) << problems[i];
    }
}

// The rules themselves: a table that cannot be read, a circle they would
// allow, a room or a header they name that is not there.
TEST(IncludeRules, RefusesRulesThatCannotHold) {
    // Puts one row last in the good table, right before the end marker, so the three sound rows
    // above it stay in force and only the new row can give messages.
    auto withRow = [](const std::string& row) {
        std::string table = kTable;
        return table.insert(table.find("<!-- end"), row + "\n");
    };
    struct Case {
        const char* what;
        std::string readme;
        std::vector<const char*> problems;
    };
    // The circle case brings a table of its own without a base/win/ row. The files there then fall
    // to base/, and <SDL.h> is claimed by nobody, so the circle is the only message. The lib/ case
    // expects two: its room has no file, and the header it names is not in the tree.
    const Case cases[] = {
        {"no markers", "| `base/` | | |\n", {"no table between <!-- include rules --> and <!-- end include rules -->"}},
        {"a room that is not a folder", withRow("| `tools` | `base/` | helpers |"),
         {"a row's room must be one folder ending in '/'"}},
        {"a room twice", withRow("| `app/` | `base/` | again |"), {"room app/ has two rows"}},
        {"a circle in the rules",
         "<!-- include rules -->\n| `base/` | `app/` | |\n| `app/` | `base/api.h` | |\n<!-- end include rules -->\n",
         {"the rules allow a circle between rooms: app/ -> base/ -> app/ (app/ may include base/api.h; base/ may "
          "include app/)"}},
        {"a header the rules name that is gone", withRow("| `lib/` | `base/old.h` | moved away |"),
         {"the rules name room lib/, but no file is in it", "the rules let lib/ include base/old.h, which no file is"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Table errors and judged problems arrive in one list, errors first, so both kinds can be
        // checked the same way here.
        const std::vector<std::string> problems = JudgeIncludes(ParseIncludeRules(c.readme), BaseTree());
        ASSERT_EQ(problems.size(), c.problems.size()) << Joined(problems);
        for (size_t i = 0; i < problems.size(); ++i)
            EXPECT_NE(problems[i].find(c.problems[i]), std::string::npos) << problems[i];
    }
}

// Every source file under every room of the README's table, judged.
TEST(IncludeRules, TheSourceTreeKeepsTheRules) {
    // Must be the folder that holds README.md, since the rooms in its table and the paths below
    // are all taken from there.
    const fs::path root = TORVEL_SOURCE_DIR;
    const IncludeRules rules = ParseIncludeRules(ReadFile(root / "README.md"));
    ASSERT_TRUE(rules.errors.empty()) << Joined(rules.errors);
    std::vector<SourceFile> tree;
    for (const IncludeRule& row : rules.rows) {
        // A sub-room is walked with the room it lies in.
        const bool inner = std::any_of(rules.rows.begin(), rules.rows.end(), [&](const IncludeRule& r) {
            // Strictly shorter, so a row is not taken as lying inside itself. Walking both base/
            // and base/win/ would put the inner files in the tree twice and report their breaches
            // twice.
            return r.room.size() < row.room.size() && row.room.compare(0, r.room.size(), r.room) == 0;
        });
        // Iterating over a folder that is not there would throw. Skipped here, the room is still
        // reported by JudgeIncludes as one with no file in it.
        if (inner || !fs::is_directory(root / row.room)) continue;
        for (const auto& e : fs::recursive_directory_iterator(root / row.room)) {
            const std::string ext = e.path().extension().string();
            // These endings decide what exists for the judge: a project header with another ending
            // would be reported as missing when included.
            if (!e.is_regular_file() || (ext != ".h" && ext != ".hpp" && ext != ".cpp" && ext != ".cc")) continue;
            // generic_string writes '/' on every platform, as the rooms do; with Windows
            // backslashes no path would start with its room.
            tree.push_back({fs::relative(e.path(), root).generic_string(), ReadFile(e.path())});
        }
    }
    // Directory iteration has no set order. Sorting keeps the messages, and the include picked as
    // the reason for each edge of a circle, the same from run to run.
    std::sort(tree.begin(), tree.end(), [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
    // Guards against an empty pass: a walk that found hardly any files would have hardly any
    // includes to judge.
    ASSERT_GT(tree.size(), 100u);
    const std::vector<std::string> problems = JudgeIncludes(rules, tree);
    EXPECT_TRUE(problems.empty()) << problems.size() << " breaches of the include rules in README.md:\n"
                                  << Joined(problems);
}

}  // namespace
