// The player's settings in force in the kit. The sound part is applied
// here; the window applies its part itself (the backend's
// applyWindowSettings), the language module keeps the language.
#include "kit/core/settings_in_force.h"

#include <cmath>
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

// While the game is held its sounds stand still and the music plays on this
// much softer (-10 dB), under the menu rather than over it.
constexpr double kHeldMusicGain = 0.316;
bool g_soundsHeld = false;

// The volume preview: a short tone made here, so it needs no file and is
// the same whatever the game's sounds are. Its place in the kit's sound
// list is named so that no game sound is ever taken for it.
constexpr const char* kPreviewName = "(volume preview)";
constexpr int kPreviewMillis = 150;
constexpr double kPreviewHz = 880.0;
constexpr double kPreviewPeak = 8000.0;  // about -12 dBFS, as loud as the game's effects
constexpr int kPreviewFadeMillis = 10;

int PreviewSound(KitState& k) {
    for (size_t i = 0; i < k.soundPaths.size(); ++i)
        if (k.soundPaths[i] == kPreviewName) return int(i);
    SoundData tone;
    tone.rate = Mixer::kDefaultRate;
    const int frames = tone.rate * kPreviewMillis / 1000;
    const int fade = tone.rate * kPreviewFadeMillis / 1000;
    tone.samples.resize(size_t(frames));
    for (int i = 0; i < frames; ++i) {
        const double edge = std::fmin(1.0, std::fmin(i, frames - 1 - i) / double(fade));
        tone.samples[size_t(i)] = int16_t(std::lrint(kPreviewPeak * edge * std::sin(2 * M_PI * kPreviewHz * i / tone.rate)));
    }
    if (k.backend) k.backend->lockAudio();
    const int index = k.mixer->add(std::move(tone), 1);
    if (k.backend) k.backend->unlockAudio();
    if (index != int(k.soundPaths.size())) return -1;
    k.soundPaths.emplace_back(kPreviewName);
    return index;
}

void PlayPreview() {
    KitState& k = Kit();
    if (!k.mixer || MasterGainFor(g_settings) <= 0) return;
    const int sound = PreviewSound(k);
    if (sound < 0) return;
    if (k.backend) k.backend->lockAudio();
    k.mixer->play(sound, false, true);
    if (k.backend) k.backend->unlockAudio();
}

}  // namespace

void KitApplySoundSettings() {
    KitState& k = Kit();
    if (!k.mixer) return;
    if (k.backend) k.backend->lockAudio();
    k.mixer->setMasterGain(MasterGainFor(g_settings));
    for (size_t i = 0; i < k.soundPaths.size(); ++i) {
        const bool music = KitIsMusic(k.soundPaths[i]);
        if (music) k.mixer->setSoundMuted(int(i), !g_settings.music);
        if (music) k.mixer->setSoundPlayerGain(int(i), g_soundsHeld ? kHeldMusicGain : 1.0);
        else if (k.soundPaths[i] != kPreviewName) k.mixer->setSoundHeld(int(i), g_soundsHeld);
    }
    if (k.backend) k.backend->unlockAudio();
}

void KitHoldSounds(bool held) {
    g_soundsHeld = held;
    KitApplySoundSettings();
}

void KitApplySettings(const PlayerSettings& settings) {
    g_settings = settings;
    KitApplySoundSettings();
    KitSetLanguage(settings.language);
    if (Kit().backend) Kit().backend->applyWindowSettings(g_settings);
}

void KitSetMusicFolder(const char* folder) { g_musicFolder = folder ? folder : ""; }

bool KitIsMusic(const std::string& path) {
    return !g_musicFolder.empty() && path.compare(0, g_musicFolder.size(), g_musicFolder) == 0;
}

const PlayerSettings& KitCurrentSettings() { return g_settings; }

void KitOnSettingsChanged(SettingsChanged callback, void* context) {
    g_changed = callback;
    g_changedContext = context;
}

void KitSettingsChangedInWindow(const PlayerSettings& settings) {
    const bool heard = settings.volumePercent != g_settings.volumePercent || (g_settings.muted && !settings.muted);
    KitApplySettings(settings);
    // Heard at once at the new level, even while the game's sounds are held.
    if (heard) PlayPreview();
    if (g_changed) g_changed(g_settings, g_changedContext);
}

void KitKeepGamePlace(int modeLine, int mdIndex) {
    if (g_settings.modeLine == modeLine && g_settings.mdIndex == mdIndex) return;
    g_settings.modeLine = modeLine;
    g_settings.mdIndex = mdIndex;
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
