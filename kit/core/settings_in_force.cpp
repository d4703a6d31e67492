// The player's settings in force in the kit. The sound part is applied
// here; the window applies its part itself (the backend's
// applyWindowSettings), the language module keeps the language.
#include "kit/core/settings_in_force.h"

#include <string>

#include "kit/core/kit_state.h"
#include "kit/draw/font.h"

namespace {

// The player's settings and the shell's listener outlive a kit session:
// the shell sets them once for the process, and a restarted kit keeps them.
PlayerSettings g_settings;
SettingsChanged g_changed = nullptr;
void* g_changedContext = nullptr;

// The game's music folder, as handed over at start-up.
std::string g_musicFolder;

bool IsMusic(const std::string& path) {
    return !g_musicFolder.empty() && path.compare(0, g_musicFolder.size(), g_musicFolder) == 0;
}

}  // namespace

void KitApplySoundSettings() {
    KitState& k = Kit();
    if (!k.mixer) return;
    if (k.backend) k.backend->lockAudio();
    k.mixer->setMasterGain(MasterGainFor(g_settings));
    for (size_t i = 0; i < k.soundPaths.size(); ++i)
        if (IsMusic(k.soundPaths[i])) k.mixer->setSoundMuted(int(i), !g_settings.music);
    if (k.backend) k.backend->unlockAudio();
}

void KitApplySettings(const PlayerSettings& settings) {
    g_settings = settings;
    KitApplySoundSettings();
    KitSetLanguage(settings.language);
    if (Kit().backend) Kit().backend->applyWindowSettings(g_settings);
}

void KitSetMusicFolder(const char* folder) { g_musicFolder = folder ? folder : ""; }

const PlayerSettings& KitCurrentSettings() { return g_settings; }

void KitOnSettingsChanged(SettingsChanged callback, void* context) {
    g_changed = callback;
    g_changedContext = context;
}

void KitSettingsChangedInWindow(const PlayerSettings& settings) {
    KitApplySettings(settings);
    if (g_changed) g_changed(g_settings, g_changedContext);
}

void KitKeepWindowPlace(const WindowPlace& place) {
    WindowPlace& kept = g_settings.window;
    if (kept.width == place.width && kept.height == place.height && kept.placed == place.placed &&
        kept.x == place.x && kept.y == place.y)
        return;
    kept = place;
    if (g_changed) g_changed(g_settings, g_changedContext);
}

void KitShowCaption() {
    KitState& k = Kit();
    const char* shown = CaptionInLanguage();
    if (k.config.caption == shown) return;
    k.config.caption = shown;
    if (k.started && k.backend) k.backend->setCaption(k.config.caption);
}

void KitSetTexts(const TextPair* printed, size_t count, const TextPair& caption) {
    LanguageSetTexts(printed, count, caption);
    KitShowCaption();
}

void KitSetLanguage(Language language) {
    LanguageSet(language);
    KitShowCaption();
    // Their atlases now, not in the next frame.
    if (language == Language::English && Kit().started && Kit().canDraw && !Kit().warmFontsLater) FontWarmAll();
}
