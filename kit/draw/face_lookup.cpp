// Face patterns answered by fontconfig: the desktop build's font lookup.
#include "kit/draw/face_lookup.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

// Loads fontconfig's default configuration, the one the null config arguments below stand for.
bool FaceLookupStart() { return FcInit(); }

bool FindFaceFile(const char* pattern, bool exactFamily, FaceFile& out) {
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!pat) return false;
    FcChar8* wanted = nullptr;
    std::string family;
    // Copied before the substitutions, which add other families to the pattern, and before the
    // pattern that owns the string is destroyed.
    if (FcPatternGetString(pat, FC_FAMILY, 0, &wanted) == FcResultMatch) family = reinterpret_cast<char*>(wanted);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    if (!match) return false;
    bool accepted = !exactFamily;
    FcChar8* value;
    // The best match may be a substitute, so one of its family names must equal the requested one,
    // ignoring case: "consolas" accepts "Consolas".
    for (int i = 0; !accepted && FcPatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch; ++i)
        accepted = strcasecmp(family.c_str(), reinterpret_cast<char*>(value)) == 0;
    FcChar8* file;
    bool found = false;
    if (accepted && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        // Copied, as the string belongs to match, destroyed below.
        out.path = reinterpret_cast<char*>(file);
        out.index = 0;
        FcPatternGetInteger(match, FC_INDEX, 0, &out.index);
        found = true;
    }
    FcPatternDestroy(match);
    return found;
}
