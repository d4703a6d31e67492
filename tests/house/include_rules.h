// The house's include rules, read from the table in README.md, and the
// judge of a tree's include lines against them. Pure: the caller reads the
// files, so a test can hand it a tree made in memory.
#pragma once

#include <string>
#include <vector>

struct IncludeRule {
    std::string room;                     // a folder prefix: "kit/draw/"
    std::vector<std::string> projectAllowed;  // "kit/files/" (a folder) or "kit/kit.h" (one header)
    std::vector<std::string> systemClaimed;   // "SDL*" (a prefix) or "ft2build.h"
    std::string allowedText;              // the row's cell as written, for messages
};

struct IncludeRules {
    std::vector<IncludeRule> rows;
    std::vector<std::string> errors;  // a table that cannot be read
};

// The table between "<!-- include rules -->" and "<!-- end include rules -->".
IncludeRules ParseIncludeRules(const std::string& readme);

struct SourceFile {
    std::string path;  // from the source root, with '/'
    std::string text;
};

// Every breach, one message each ("path:line: includes X, which room Y may
// not include (rule: ...)"), every circle between rooms, and every circle
// the rules themselves allow; empty when the tree keeps the rules. files is
// the whole tree under the rooms: a project header not among them does not
// exist.
std::vector<std::string> JudgeIncludes(const IncludeRules& rules, const std::vector<SourceFile>& files);
