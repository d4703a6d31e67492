// The player's settings in force in the kit. The sound part lives here; the
// window and the language parts (kit/desktop/language.cpp) are applied by their own
// modules.
#include "kit/desktop/player_settings.h"

#include <cstring>

#include "kit/core/kit_state.h"

namespace {

PlayerSettings g_settings;
SettingsChanged g_changed = nullptr;
void* g_changedContext = nullptr;

constexpr const char* kMusicFolder = "data/bgm/";
constexpr int kFullPercent = 100;

bool IsMusic(const std::string& path) { return path.compare(0, std::strlen(kMusicFolder), kMusicFolder) == 0; }

}  // namespace

// A volume setting heard as even steps: amplitude follows the square of
// the percentage (50 % is about -12 dB), as listeners judge loudness.
double MasterGainFor(const PlayerSettings& s) {
    if (s.muted || s.volumePercent <= 0) return 0.0;
    const double p = s.volumePercent >= kFullPercent ? 1.0 : s.volumePercent / double(kFullPercent);
    return p * p;
}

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

const PlayerSettings& KitCurrentSettings() { return g_settings; }

void KitOnSettingsChanged(SettingsChanged callback, void* context) {
    g_changed = callback;
    g_changedContext = context;
}

void KitSettingsChangedInWindow(const PlayerSettings& settings) {
    KitApplySettings(settings);
    if (g_changed) g_changed(g_settings, g_changedContext);
}
