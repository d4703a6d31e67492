// What SDL and the libraries under it say: kept from the player, who gets
// one line of the game's own, with SDL's reason in it when starting fails.
#pragma once

#include <cstdio>
#include <string>

// Sends SDL's own log lines nowhere.
void QuietSdlLog();

// Standard error pointed at /dev/null while it lives: the sound and display
// libraries print straight to it when they find no device.
class StderrMuted {
public:
    StderrMuted();
    ~StderrMuted();
    StderrMuted(const StderrMuted&) = delete;
    StderrMuted& operator=(const StderrMuted&) = delete;

private:
    int saved_;
    FILE* null_;
};

template <typename F>
void WithoutStderr(F f) {
    StderrMuted muted;
    f();
}

// SDL's own reason, so a failure at start explains itself.
std::string SdlSaid();
// Sets error to "what (detail)", or what alone without a detail; false.
bool StartFailed(std::string& error, const char* what, const std::string& detail = std::string());

// A small message box with one button, for what a game started from the
// desktop menu, without a terminal, must still say; it waits until the
// player closes it. False when it could not be shown (no display).
bool ShowSdlMessageBox(const char* title, const char* text);
