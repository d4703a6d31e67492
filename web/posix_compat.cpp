// Linked into the web build. emscripten starts a program with a umask of
// 0777, so every new file would get no permissions at all (the record file
// among them, which then cannot be saved again); a desktop session's umask
// is 022, and the game is started with that one.
#include <sys/stat.h>

namespace {

const mode_t kStartUmask = umask(022);

}  // namespace
