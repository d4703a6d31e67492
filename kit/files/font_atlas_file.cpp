#include "kit/files/font_atlas_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kit/draw/baked_atlas.h"
#include "kit/draw/font.h"
#include "kit/files/data_folder.h"
#include "kit/files/regular_file.h"

namespace {

std::string g_inUse;  // the file whose atlas the fonts hold

}  // namespace

bool LoadFontAtlas(std::string& why) {
    const std::string path = KitDataPath(kFontAtlasPath);
    if (!g_inUse.empty() && g_inUse == path && FontHasBakedAtlas()) return true;
    g_inUse.clear();
    FILE* file = OpenRegularFile(path.c_str());
    if (!file) {
        why = path + ": " + (errno == EINVAL ? "not a regular file" : std::strerror(errno));
        FontForgetBakedAtlas();
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0 && bytes.size() <= kBakedAtlasMaxBytes)
        bytes.insert(bytes.end(), chunk, chunk + got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        why = path + ": a read error";
        FontForgetBakedAtlas();
        return false;
    }
    std::string reason;
    if (!FontUseBakedAtlas(std::move(bytes), reason)) {
        why = path + ": " + reason;
        return false;
    }
    g_inUse = path;
    return true;
}
