#include "kit/backends/sdl/sdl_messages.h"

#include <SDL.h>
#include <unistd.h>

namespace {

// SDL's own log lines and the sound libraries' messages are not the
// player's business; the game says what matters in one line of its own.
void QuietLog(void*, int, SDL_LogPriority, const char*) {}

}  // namespace

void QuietSdlLog() { SDL_LogSetOutputFunction(QuietLog, nullptr); }

StderrMuted::StderrMuted() {
    fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    null_ = fopen("/dev/null", "w");
    if (saved_ >= 0 && null_) dup2(fileno(null_), STDERR_FILENO);
}

StderrMuted::~StderrMuted() {
    if (saved_ >= 0) {
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    if (null_) fclose(null_);
}

std::string SdlSaid() {
    const char* said = SDL_GetError();
    return std::string("SDL: ") + (said && *said ? said : "no reason given");
}

bool StartFailed(std::string& error, const char* what, const std::string& detail) {
    error = what;
    if (!detail.empty()) error += " (" + detail + ")";
    return false;
}

bool ShowSdlMessageBox(const char* title, const char* text) {
    bool shown = false;
    // Without a display the box's libraries would say so themselves.
    WithoutStderr([&] { shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, nullptr) == 0; });
    return shown;
}
