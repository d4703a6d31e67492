// The settings file's reader for the web build. The desktop links Debian's
// libinih, which is a shared library only; its source package cannot be
// fetched here to build it for the browser. So the one entry the settings
// file calls is written for this build, against Debian's ini.h, to the
// rules that header's defaults set: a byte-order mark at the start skipped,
// "[section]", "name = value" or "name: value", lines starting with ';' or
// '#' ignored, ';' after a blank ending a value, an indented line continuing
// the last name; the number of the first bad line, or 0.
#include <cctype>
#include <string>

#include "ini.h"

namespace {

constexpr size_t kMaxSectionBytes = 50;
constexpr size_t kMaxNameBytes = 50;

std::string Trimmed(const std::string& s) {
    size_t from = 0, to = s.size();
    while (from < to && std::isspace(static_cast<unsigned char>(s[from]))) ++from;
    while (to > from && std::isspace(static_cast<unsigned char>(s[to - 1]))) --to;
    return s.substr(from, to - from);
}

// The text before an inline comment: a comment mark that follows a blank.
std::string BeforeComment(const std::string& s) {
    for (size_t i = 1; i < s.size(); ++i)
        if (std::string(INI_INLINE_COMMENT_PREFIXES).find(s[i]) != std::string::npos &&
            std::isspace(static_cast<unsigned char>(s[i - 1])))
            return s.substr(0, i);
    return s;
}

}  // namespace

extern "C" int ini_parse_stream(ini_reader reader, void* stream, ini_handler handler, void* user) {
    char buffer[INI_MAX_LINE];
    std::string section, lastName;
    int number = 0, firstBad = 0;
    auto bad = [&] {
        if (firstBad == 0) firstBad = number;
    };
    while (reader(buffer, sizeof buffer, stream) != nullptr) {
        ++number;
        std::string raw(buffer);
        if (number == 1 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) raw.erase(0, 3);
        const bool indented = !raw.empty() && std::isspace(static_cast<unsigned char>(raw[0]));
        const std::string line = Trimmed(raw);
        if (line.empty() || std::string(INI_START_COMMENT_PREFIXES).find(line[0]) != std::string::npos) continue;
        if (indented && !lastName.empty()) {
            if (!handler(user, section.c_str(), lastName.c_str(), Trimmed(BeforeComment(line)).c_str())) bad();
            continue;
        }
        const std::string text = BeforeComment(line);
        if (text[0] == '[') {
            const size_t close = text.find(']');
            if (close == std::string::npos) {
                bad();
                continue;
            }
            section = text.substr(1, close - 1).substr(0, kMaxSectionBytes - 1);
            lastName.clear();
            continue;
        }
        const size_t mark = text.find_first_of("=:");
        if (mark == std::string::npos) {
            bad();
            continue;
        }
        const std::string name = Trimmed(text.substr(0, mark));
        lastName = name.substr(0, kMaxNameBytes - 1);
        if (!handler(user, section.c_str(), name.c_str(), Trimmed(text.substr(mark + 1)).c_str())) bad();
    }
    return firstBad;
}
