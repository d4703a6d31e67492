// Writes the web build's face table: every face pattern the font code may
// look up, answered by fontconfig on this machine, as C++ rows for
// kit/backends/web/face_table.cpp. The browser has no fontconfig; with the
// same answers it opens the same files and draws the same glyphs.
//   torvel_face_table OUT.inc
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/texts.h"
#include "kit/draw/face_lookup.h"

namespace {

std::string Quoted(const std::string& s) {
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: torvel_face_table OUT.inc\n");
        return 2;
    }
    if (!FaceLookupStart()) {
        std::fprintf(stderr, "torvel_face_table: fontconfig did not start\n");
        return 1;
    }
    std::vector<std::pair<std::string, bool>> asked = FacePatternsAsked();
    for (size_t i = 0; i < kEnglishFaceCount; ++i) {
        asked.push_back({kEnglishFaces[i].face, true});
        asked.push_back({kEnglishFaces[i].latin, true});
    }
    FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::set<std::pair<std::string, bool>> done;
    for (const auto& a : asked) {
        if (a.first.empty() || !done.insert(a).second) continue;
        FaceFile file;
        if (!FindFaceFile(a.first.c_str(), a.second, file)) continue;
        std::fprintf(out, "{%s, %s, %s, %d},\n", Quoted(a.first).c_str(), a.second ? "true" : "false",
                     Quoted(file.path).c_str(), file.index);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
