/*
 * Finds the glyph atlas through KitDataPath, then either checks its head and length or reads it
 * whole and hands the bytes to the fonts. Both ways return early while g_inUse names the same path
 * and the fonts still hold an atlas, so a changed data folder leads to a new read. g_inUse is set
 * once the fonts have accepted the bytes.
 */
#include "kit/files/font_atlas_file.h"

#include <algorithm>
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

std::string Reason(int error) { return error == EINVAL ? "not a regular file" : std::strerror(error); }

}  // namespace

bool CheckFontAtlas(std::string& why) {
    const std::string path = KitDataPath(kFontAtlasPath);
    if (!g_inUse.empty() && g_inUse == path && FontHasBakedAtlas()) return true;
    FILE* file = OpenRegularFile(path.c_str());
    if (!file) {
        why = path + ": " + Reason(errno);
        return false;
    }
    std::vector<uint8_t> head(16);
    // Shrinks head to what was read, so a file under 16 bytes is judged by its real length.
    head.resize(std::fread(head.data(), 1, head.size(), file));
    const bool sized = std::fseek(file, 0, SEEK_END) == 0;
    const long size = sized ? std::ftell(file) : -1;
    std::fclose(file);
    std::string reason;
    if (!BakedAtlasHeadFits(head, size_t(std::max(size, 0L)), reason)) {
        why = path + ": " + reason;
        return false;
    }
    return true;
}

bool LoadFontAtlas(std::string& why) {
    const std::string path = KitDataPath(kFontAtlasPath);
    if (!g_inUse.empty() && g_inUse == path && FontHasBakedAtlas()) return true;
    // Cleared before any step can fail, so a failed load cannot leave the old path counting as in
    // use.
    g_inUse.clear();
    FILE* file = OpenRegularFile(path.c_str());
    if (!file) {
        why = path + ": " + Reason(errno);
        FontForgetBakedAtlas();
        return false;
    }
    // Room for the whole file at once: grown a chunk at a time, its earlier
    // blocks would stay behind in the heap of the thread that reads it.
    std::vector<uint8_t> bytes;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        if (size > 0) bytes.reserve(std::min(size_t(size), kBakedAtlasMaxBytes + 1));
    }
    std::rewind(file);
    uint8_t chunk[65536];
    size_t got;
    // Stops after the chunk that passes the limit, so an oversized file reaches FontUseBakedAtlas
    // visibly too long instead of trimmed to fit.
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
