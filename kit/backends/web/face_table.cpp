// Face patterns answered from a table made when the page was built
// (tools/face_table.cpp asks fontconfig there): the browser has no
// fontconfig, and the same answers open the same font files.
#include <cstring>

#include "kit/draw/face_lookup.h"

namespace {

struct Answer {
    const char* pattern;
    bool exactFamily;
    const char* path;
    int index;
};

constexpr Answer kAnswers[] = {
#include TORVEL_FACE_TABLE
};

}  // namespace

bool FaceLookupStart() { return true; }

bool FindFaceFile(const char* pattern, bool exactFamily, FaceFile& out) {
    for (const Answer& a : kAnswers) {
        if (a.exactFamily != exactFamily || std::strcmp(a.pattern, pattern) != 0) continue;
        out.path = a.path;
        out.index = a.index;
        return true;
    }
    return false;
}
