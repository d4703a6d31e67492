// Where a face pattern such as "DejaVu Sans Condensed:bold" leads: the font
// file and the face's index in it. The desktop build asks fontconfig
// (face_lookup.cpp); the web build, which has no fontconfig, reads the
// answers fontconfig gave when the page was built.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct FaceFile {
    std::string path;
    int index = 0;
};

bool FaceLookupStart();
// With exactFamily only a face of that family, not a substitute.
bool FindFaceFile(const char* pattern, bool exactFamily, FaceFile& out);
// Every pattern the font code may look up (each with its exactFamily),
// besides the faces the game names: what a table of answers must hold.
std::vector<std::pair<std::string, bool>> FacePatternsAsked();
