#include "shell/kept_settings.h"

#include <cstdio>
#include <string>

#include "shell/settings_file.h"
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
    PlayerSettings settings = LoadSettingsFile(g_kept.path, g_kept.loadNote);
    g_kept.fileLanguage = settings.language;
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
}

void UseHeadlessSettings(const CommandLine& cl) {
    PlayerSettings settings;
    if (cl.hasLanguage) settings.language = cl.language;
    KitApplySettings(settings);
    KitOnSettingsChanged(nullptr, nullptr);
}
