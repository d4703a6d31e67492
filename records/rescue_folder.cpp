// Where the records go when the game ends with a save still failing: the
// user's state folder by the XDG rules.
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "records/record_copies.h"

namespace {

constexpr const char* kRescueSubfolder = "torvel/rescue";

// Only absolute paths count, as the XDG rules say.
const char* AbsoluteEnv(const char* name) {
    const char* value = getenv(name);
    return value && value[0] == '/' ? value : nullptr;
}

}  // namespace

void RescueFolder(char* out, size_t outSize) {
    std::string folder;
    if (const char* state = AbsoluteEnv("XDG_STATE_HOME")) {
        folder = std::string(state) + "/" + kRescueSubfolder;
    } else if (const char* data = AbsoluteEnv("XDG_DATA_HOME")) {
        folder = std::string(data) + "/" + kRescueSubfolder;
    } else {
        const char* home = AbsoluteEnv("HOME");
        const passwd* entry = home ? nullptr : getpwuid(getuid());
        if (!home && entry && entry->pw_dir && entry->pw_dir[0] == '/') home = entry->pw_dir;
        if (home) folder = std::string(home) + "/.local/state/" + kRescueSubfolder;
    }
    snprintf(out, outSize, "%s", folder.c_str());
}
