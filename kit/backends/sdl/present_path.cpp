/*
 * Answers the questions behind the choice of how to show the picture: what was asked for, whether
 * a renderer is real hardware, and whether a graphics device exists. The functions share no state
 * and can be called in any order.
 */
#include "kit/backends/sdl/present_path.h"

#include <dirent.h>
#include <strings.h>

#include <cstring>

namespace {

constexpr const char* kPresentRenderer = "renderer";
constexpr const char* kPresentCpu = "cpu";
// OpenGL renderer strings of Mesa's software rasterisers, and SDL's own.
constexpr const char* kSoftwareMarks[] = {"llvmpipe", "softpipe", "swrast", "software"};
// DRM device names: a render node, or a card's primary node.
constexpr const char* kDeviceNames[] = {"renderD", "card"};

bool ContainsNoCase(const char* text, const char* word) {
    const size_t n = strlen(word);
    // Tries word at each position; strncasecmp stops at the end of text, so a short tail is not
    // overrun.
    for (; *text; ++text)
        if (strncasecmp(text, word, n) == 0) return true;
    return false;
}

}  // namespace

PresentWish ParsePresentWish(const char* value) {
    if (!value) return PresentWish::Automatic;
    if (strcasecmp(value, kPresentRenderer) == 0) return PresentWish::Renderer;
    if (strcasecmp(value, kPresentCpu) == 0) return PresentWish::Cpu;
    return PresentWish::Automatic;
}

bool RendererIsHardware(const char* rendererName, bool accelerated, const char* glRenderer) {
    if (!accelerated || !rendererName) return false;
    // Either string can give it away: "opengl" passes, but with an OpenGL string containing
    // "llvmpipe" the answer is false.
    for (const char* mark : kSoftwareMarks) {
        if (ContainsNoCase(rendererName, mark)) return false;
        if (glRenderer && ContainsNoCase(glRenderer, mark)) return false;
    }
    return true;
}

bool GraphicsDevicePresent(const char* devFolder) {
    DIR* dir = opendir(devFolder);
    if (!dir) return false;
    bool found = false;
    // Names match by prefix, as in "card0" or "renderD128".
    while (dirent* e = readdir(dir))
        for (const char* name : kDeviceNames)
            if (strncmp(e->d_name, name, strlen(name)) == 0) found = true;
    closedir(dir);
    return found;
}
