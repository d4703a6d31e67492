/*
 * Reads the include table out of a README text and checks source files against it, gathering
 * messages instead of stopping at the first breach. ParseIncludeRules turns table lines into rows,
 * and JudgeIncludes starts from its errors, then judges the rules themselves, then the files'
 * include lines. Rows are told apart by address, so they must stay in place while judging runs.
 * Two graphs between rooms, one of what the rules permit and one of what the files do, both go
 * through Circles.
 */
#include "tests/house/include_rules.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

constexpr const char* kBegin = "<!-- include rules -->";
constexpr const char* kEnd = "<!-- end include rules -->";

// A string shorter than the prefix compares unequal, so no length check is needed.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// Keeps empty parts, which the callers count on: "| a | b |" gives "", " a ", " b ", "". There is
// one part more than there are separators, so an empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

std::string Trim(const std::string& s) {
    // The '\r' lets a README with CRLF line ends parse the same, since lines are split at '\n'
    // alone.
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The `quoted` words of a table cell.
std::vector<std::string> Tokens(const std::string& cell) {
    std::vector<std::string> tokens;
    const std::vector<std::string> parts = Split(cell, '`');
    // Text between backticks lands at the odd indexes: "`a`, `b`" splits into "", "a", ", ", "b",
    // "" and gives a and b. Stopping before the last part drops a word whose closing backtick is
    // missing.
    for (size_t i = 1; i + 1 < parts.size(); i += 2) tokens.push_back(parts[i]);
    return tokens;
}

// A folder token ("kit/files/") takes everything under it, a header token
// only itself; a system token ending in '*' takes every header it starts.
bool Covers(const std::string& token, const std::string& path) {
    // A folder keeps its '/' in the comparison, so "kit/files/" does not cover
    // "kit/files_old/x.h". A '*' is cut off first: "SDL*" covers both "SDL.h" and
    // "SDL2/SDL_events.h".
    if (!token.empty() && (token.back() == '/' || token.back() == '*'))
        return StartsWith(path, token.back() == '*' ? token.substr(0, token.size() - 1) : token);
    return token == path;
}

struct Include {
    int line;
    std::string name;
    bool angled;
};

// "#include" lines naming a header in quotes or angle brackets; those naming
// a macro (FreeType's FT_FREETYPE_H) name no file we could judge.
std::vector<Include> IncludesIn(const std::string& text) {
    std::vector<Include> found;
    const std::vector<std::string> lines = Split(text, '\n');
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string& l = lines[n];
        size_t at = l.find_first_not_of(" \t");
        // Only a line whose first visible character is '#' counts, which leaves out includes
        // behind "//". Nothing is preprocessed, so an include under an #if counts whatever its
        // condition.
        if (at == std::string::npos || l[at] != '#') continue;
        at = l.find_first_not_of(" \t", at + 1);
        if (at == std::string::npos || l.compare(at, 7, "include") != 0) continue;
        // What follows the word must open a header name, so "#include_next" stops here at its '_'
        // and a macro name at its first letter.
        at = l.find_first_not_of(" \t", at + 7);
        if (at == std::string::npos || (l[at] != '"' && l[at] != '<')) continue;
        const size_t end = l.find(l[at] == '"' ? '"' : '>', at + 1);
        if (end == std::string::npos) continue;
        found.push_back({int(n + 1), l.substr(at + 1, end - at - 1), l[at] == '<'});
    }
    return found;
}

// Answers questions about rows with pointers into the rules it was given. It holds those by
// reference, so they must outlive it and their rows must not be moved or resized meanwhile.
class Judge {
public:
    explicit Judge(const IncludeRules& rules) : rules_(rules) {}

    // The row of the longest room that starts path; null when none does.
    const IncludeRule* roomOf(const std::string& path) const {
        const IncludeRule* best = nullptr;
        // With rows base/ and base/win/, the path base/win/win.h starts with both and goes to
        // base/win/, the longer one. A sub-room's files therefore never count as its parent's.
        for (const IncludeRule& r : rules_.rows)
            if (StartsWith(path, r.room) && (!best || r.room.size() > best->room.size())) best = &r;
        return best;
    }

    // The rows naming a system header: only they may include it.
    std::vector<const IncludeRule*> claimsOf(const std::string& header) const {
        std::vector<const IncludeRule*> claims;
        for (const IncludeRule& r : rules_.rows)
            for (const std::string& t : r.systemClaimed)
                if (Covers(t, header)) {
                    claims.push_back(&r);
                    // One matching token is enough; going on could list the same row twice in the
                    // message.
                    break;
                }
        return claims;
    }

    // A room may always include itself, but a parent and its sub-room are different rows and need
    // a token between them. A folder token reaches into sub-rooms too: `base/` also permits
    // base/win/win.h.
    static bool Allows(const IncludeRule& row, const IncludeRule& target, const std::string& path) {
        if (&row == &target) return true;
        for (const std::string& t : row.projectAllowed)
            if (Covers(t, path)) return true;
        return false;
    }

private:
    const IncludeRules& rules_;
};

using Graph = std::map<std::string, std::map<std::string, std::string>>;  // room -> room -> why

// Groups of rooms that reach each other, each of two rooms or more, with
// one circle through each: "a/ -> b/ -> a/" and the edges' reasons.
std::vector<std::string> Circles(const Graph& graph) {
    std::set<std::string> nodes;
    for (const auto& [from, edges] : graph) {
        nodes.insert(from);
        for (const auto& e : edges) nodes.insert(e.first);
    }
    auto reach = [&](const std::string& start) {
        // start is not put into seen at the outset, so it turns up in its own result only when
        // some edge leads back to it. That is the test for lying on a circle.
        std::set<std::string> seen;
        std::vector<std::string> todo{start};
        while (!todo.empty()) {
            const std::string n = todo.back();
            todo.pop_back();
            const auto it = graph.find(n);
            if (it == graph.end()) continue;
            for (const auto& e : it->second)
                if (seen.insert(e.first).second) todo.push_back(e.first);
        }
        return seen;
    };
    std::map<std::string, std::set<std::string>> reaches;
    for (const std::string& n : nodes) reaches[n] = reach(n);
    std::vector<std::string> circles;
    std::set<std::string> reported;
    for (const std::string& start : nodes) {
        // A room already reported belongs to a group that has its message, so each group is told
        // once. As nodes is sorted, start is the group's first room by name, which keeps the
        // messages stable.
        if (reported.count(start) || !reaches[start].count(start)) continue;
        std::set<std::string> group;
        // Two rooms belong together when each reaches the other; a room that start merely reaches,
        // with no way back, stays out.
        for (const std::string& n : nodes)
            if (reaches[start].count(n) && reaches[n].count(start)) group.insert(n);
        reported.insert(group.begin(), group.end());
        // The shortest way back to start, breadth first within the group.
        std::map<std::string, std::string> cameFrom;
        std::vector<std::string> frontier{start};
        bool closed = false;
        while (!frontier.empty() && !closed) {
            std::vector<std::string> next;
            for (const std::string& n : frontier) {
                const auto edges = graph.find(n);
                if (edges == graph.end()) continue;
                for (const auto& e : edges->second) {
                    // cameFrom doubles as the visited mark. start has no entry at first, so the
                    // search can enter it once more, and that closes the circle.
                    if (!group.count(e.first) || cameFrom.count(e.first)) continue;
                    cameFrom[e.first] = n;
                    if (e.first == start) {
                        closed = true;
                        break;
                    }
                    next.push_back(e.first);
                }
                if (closed) break;
            }
            frontier.swap(next);
        }
        std::vector<std::string> path{start};
        // Walks back from start by predecessor, so the inner rooms come out reversed. For a -> b
        // -> c -> a the path is first a, c, b, a, and the reverse below, which spares both ends,
        // makes it a, b, c, a. The lookups hold because start is known to reach itself within the
        // group.
        for (std::string n = cameFrom.at(start); n != start; n = cameFrom.at(n)) path.push_back(n);
        path.push_back(start);
        std::reverse(path.begin() + 1, path.end() - 1);
        std::string text, why;
        for (size_t i = 0; i < path.size(); ++i) {
            text += (i ? " -> " : "") + path[i];
            if (i + 1 < path.size()) why += (i ? "; " : "") + graph.at(path[i]).at(path[i + 1]);
        }
        std::string members;
        for (const std::string& g : group) members += (members.empty() ? "" : ", ") + g;
        // path names start twice, so its size less one is the number of rooms on the circle shown.
        // A group of three with a circle of two (3 > 2) has a room the circle misses, and then all
        // members are listed.
        if (group.size() > path.size() - 1) why += "; other circles join " + members;
        circles.push_back(text + " (" + why + ")");
    }
    return circles;
}

}  // namespace

IncludeRules ParseIncludeRules(const std::string& readme) {
    IncludeRules rules;
    const size_t begin = readme.find(kBegin);
    const size_t end = readme.find(kEnd);
    if (begin == std::string::npos || end == std::string::npos || end < begin) {
        rules.errors.push_back(std::string("no table between ") + kBegin + " and " + kEnd);
        return rules;
    }
    const std::string table = readme.substr(begin + std::string(kBegin).size(), end - begin);
    std::set<std::string> rooms;
    for (const std::string& rawLine : Split(table, '\n')) {
        const std::string line = Trim(rawLine);
        if (line.empty() || line[0] != '|') continue;
        const std::vector<std::string> cells = Split(line, '|');  // "", room, may include, why, ""
        // A full row splits into five cells; four are accepted, so the closing '|' may be left
        // out. This comes before the heading is skipped, so the heading needs its cells as well.
        if (cells.size() < 4) {
            rules.errors.push_back("a row without room, may-include and why: " + line);
            continue;
        }
        const std::vector<std::string> room = Tokens(cells[1]);
        if (room.empty()) continue;  // the heading and the line under it
        IncludeRule row;
        row.room = room[0];
        if (room.size() != 1 || row.room.back() != '/') {
            rules.errors.push_back("a row's room must be one folder ending in '/': " + line);
            continue;
        }
        // The first row for a room stands and later ones are dropped, so no two rows share a room
        // and the longest match in roomOf has no ties.
        if (!rooms.insert(row.room).second) {
            rules.errors.push_back("room " + row.room + " has two rows");
            continue;
        }
        row.allowedText = Trim(cells[2]);
        row.allowedText.erase(std::remove(row.allowedText.begin(), row.allowedText.end(), '`'), row.allowedText.end());
        for (const std::string& t : Tokens(cells[2])) {
            // The angle brackets decide the list: `<SDL*>` is stored as the claim "SDL*", while
            // `base/` goes to the project tokens.
            if (t.size() > 2 && t.front() == '<' && t.back() == '>')
                row.systemClaimed.push_back(t.substr(1, t.size() - 2));
            else
                row.projectAllowed.push_back(t);
        }
        rules.rows.push_back(row);
    }
    // Said only when nothing else was, so a table of nothing but bad rows gives just their own
    // errors.
    if (rules.rows.empty() && rules.errors.empty()) rules.errors.push_back("the include rules table has no rows");
    return rules;
}

std::vector<std::string> JudgeIncludes(const IncludeRules& rules, const std::vector<SourceFile>& files) {
    std::vector<std::string> problems = rules.errors;
    const Judge judge(rules);
    std::set<std::string> exists;
    for (const SourceFile& f : files) exists.insert(f.path);

    // The rules' own words: every room has files, every header or folder
    // they name is there, and they allow no circle.
    Graph allowed;
    for (const IncludeRule& row : rules.rows) {
        allowed[row.room];
        // Files count for their longest room, so a parent whose files all lie in sub-rooms is
        // reported as empty.
        if (std::none_of(files.begin(), files.end(), [&](const SourceFile& f) { return judge.roomOf(f.path) == &row; }))
            problems.push_back("the rules name room " + row.room + ", but no file is in it");
        for (const std::string& t : row.projectAllowed) {
            if (std::none_of(exists.begin(), exists.end(), [&](const std::string& p) { return Covers(t, p); }))
                problems.push_back("the rules let " + row.room + " include " + t + ", which no file is");
            for (const IncludeRule& other : rules.rows) {
                const IncludeRule* own = judge.roomOf(t);
                // A folder token leads to each other room under it, and a token also leads to the
                // room it lies in: `base/api.h` gives an edge to base/. emplace keeps the first
                // reason when several tokens lead to the same room.
                if (&other != &row && (StartsWith(other.room, t) || own == &other))
                    allowed[row.room].emplace(other.room, row.room + " may include " + t);
            }
        }
    }
    for (const std::string& c : Circles(allowed)) problems.push_back("the rules allow a circle between rooms: " + c);

    Graph used;
    for (const SourceFile& f : files) {
        const IncludeRule* room = judge.roomOf(f.path);
        if (!room) continue;  // outside every room, and so not the rules' business
        used[room->room];
        for (const Include& inc : IncludesIn(f.text)) {
            const std::string where = f.path + ":" + std::to_string(inc.line) + ": includes ";
            const IncludeRule* target = judge.roomOf(inc.name);
            // Brackets alone do not make a system header: <base/win/win.h> lies in a room and is
            // judged below like a quoted one. A real system header is free to all until some row
            // claims it, and then only the claiming rows may include it.
            if (inc.angled && !target) {
                const std::vector<const IncludeRule*> claims = judge.claimsOf(inc.name);
                if (claims.empty() || std::find(claims.begin(), claims.end(), room) != claims.end()) continue;
                std::string only;
                for (const IncludeRule* c : claims) only += (only.empty() ? "" : ", ") + c->room;
                problems.push_back(where + "<" + inc.name + ">, which room " + room->room +
                                   " may not include (rule: only " + only + " may include it)");
                continue;
            }
            if (!target) {
                problems.push_back(where + inc.name + ", a header in no room the rules cover");
                continue;
            }
            // Checked before permission, so a missing header gives one message and adds no edge to
            // the graph.
            if (!exists.count(inc.name)) {
                problems.push_back(where + inc.name + ", which does not exist (includes name the path from the source root)");
                continue;
            }
            if (!Judge::Allows(*room, *target, inc.name))
                problems.push_back(where + inc.name + ", which room " + room->room + " may not include (rule: " +
                                   room->room + " may include " + room->allowedText + ")");
            // A forbidden include is recorded too, so a circle it closes is reported besides the
            // breach. The first include between two rooms is kept as the reason, which makes it
            // depend on the order of files.
            if (target != room)
                used[room->room].emplace(target->room, f.path + ":" + std::to_string(inc.line) + " includes " + inc.name);
        }
    }
    for (const std::string& c : Circles(used)) problems.push_back("rooms include each other in a circle: " + c);
    return problems;
}
