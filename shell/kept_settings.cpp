#include "shell/kept_settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "shell/settings_file.h"
#include "shell/window_backend.h"
#include "kit/core/held_frame.h"
#include "kit/core/settings_in_force.h"

namespace {

struct Kept {
    std::string path;
    // --lang holds for this start only: the file keeps its own language
    // unless the player changes the language in the window.
    bool languageFromCommandLine = false;
    Language commandLineLanguage = Language::Japanese;
    Language fileLanguage = Language::Japanese;
    std::string loadNote;
    // No settings file yet: the player has not been here before.
    bool firstStart = false;
} g_kept;

void Note(const std::string& note) {
    if (!note.empty()) std::fprintf(stderr, "torvel: settings: %s\n", note.c_str());
}

void SaveChanged(const PlayerSettings& changed, void* context) {
    Kept& k = *static_cast<Kept*>(context);
    PlayerSettings toKeep = changed;
    if (k.languageFromCommandLine && changed.language == k.commandLineLanguage) toKeep.language = k.fileLanguage;
    else k.languageFromCommandLine = false;
    k.fileLanguage = toKeep.language;
    std::string note;
    SaveSettingsFile(k.path, toKeep, note);
    Note(note);
}

}  // namespace

void UseKeptSettings(const CommandLine& cl) {
    g_kept = Kept{};
    g_kept.path = SettingsFilePath();
    // The window names keys as SDL does, in the file and on the screen.
    SetInputNames(WindowInputNames());
    struct stat st;
    g_kept.firstStart = !g_kept.path.empty() && lstat(g_kept.path.c_str(), &st) != 0 && errno == ENOENT;
    PlayerSettings settings = LoadSettingsFile(g_kept.path, g_kept.loadNote);
    g_kept.fileLanguage = settings.language;
    if (cl.hasLanguage && g_kept.firstStart && kFirstStartKeepsLanguage) g_kept.fileLanguage = cl.language;
    if (cl.hasLanguage) {
        g_kept.languageFromCommandLine = true;
        g_kept.commandLineLanguage = cl.language;
        settings.language = cl.language;
    }
    KitApplySettings(settings);
    KitOnSettingsChanged(SaveChanged, &g_kept);
}

void TellKeptSettingsNote() {
    Note(g_kept.loadNote);
    g_kept.loadNote.clear();
    if (g_kept.firstStart) KitShowHowToPlayAtStart();
    g_kept.firstStart = false;
}

void UseHeadlessSettings(const CommandLine& cl) {
    PlayerSettings settings;
    if (cl.hasLanguage) settings.language = cl.language;
    KitApplySettings(settings);
    KitOnSettingsChanged(nullptr, nullptr);
}
