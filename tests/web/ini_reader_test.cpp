// The web build's settings reader reads every settings text as the
// desktop's libinih does: the same names and values in the same order, and
// the same first bad line.
#include <ini.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// web/ini_reader.cpp, compiled under this name beside the desktop's reader.
extern "C" int WebIniParseStream(ini_reader reader, void* stream, ini_handler handler, void* user);

namespace {

struct Text {
    const char* at;
};

char* ReadLine(char* line, int size, void* stream) {
    Text* t = static_cast<Text*>(stream);
    if (!*t->at) return nullptr;
    // As fgets: up to and with the line's end, or what fits.
    int n = 0;
    while (n < size - 1 && t->at[n])
        if (t->at[n++] == '\n') break;
    std::memcpy(line, t->at, size_t(n));
    line[n] = 0;
    t->at += n;
    return line;
}

struct Seen {
    std::vector<std::string> values;
};

int Collect(void* user, const char* section, const char* name, const char* value) {
    Seen* s = static_cast<Seen*>(user);
    s->values.push_back(std::string(section) + "|" + name + "|" + value);
    return std::strcmp(name, "refused") != 0;
}

std::string Parse(int (*parse)(ini_reader, void*, ini_handler, void*), const char* text) {
    Text t{text};
    Seen seen;
    const int bad = parse(ReadLine, &t, Collect, &seen);
    std::string out = "bad line " + std::to_string(bad) + ";";
    for (const std::string& v : seen.values) out += " " + v + ";";
    return out;
}

}  // namespace

TEST(WebIniReader, ReadsEverySettingsTextAsTheDesktopReaderDoes) {
    const char* texts[] = {
        "[sound]\nvolume = 80\nmute = no\n",
        "\xEF\xBB\xBF[window]\nscale=2\n",
        "; a comment\n# another\n\n[keys]\nLEFT = A ; after a blank\nRIGHT = D;not a comment\n",
        "[game]\nlanguage: en\n  continued\nname =\n",
        "no section = here\n[open\nbroken line\n[keys]\nUP = W\n",
        "[a]\nrefused = 1\nlater = 2\n",
        "[ spaced ]\n  indented first = x\n",
        "[window]\nsize = 700 x 550\nplace = -10, 20\n",
        "[keys]\n=value without a name\nx = a = b\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Parse(WebIniParseStream, text), Parse(ini_parse_stream, text));
    }
}
