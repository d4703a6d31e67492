// Sound operations: traced, then handed to the software mixer.
#include "kit/core/kit_state.h"
#include "kit/desktop/player_settings.h"
#include "kit/files/data_folder.h"
#include "kit/files/wav.h"
#include "kit/trace.h"
#include "kit/core/settings_in_force.h"
#include "kit/core/waiting_sounds.h"

namespace {

const char* SoundPathForTrace(int sound) {
    KitState& k = Kit();
    return sound >= 0 && sound < int(k.soundPaths.size()) ? k.soundPaths[sound].c_str() : "-";
}

Mixer* MixerFor(int sound) {
    KitState& k = Kit();
    // Frames run unseen are not heard either.
    if (k.silent || !k.mixer || sound < 0 || sound >= int(k.soundPaths.size())) return nullptr;
    return k.mixer.get();
}

// Holds the audio lock for the scope of one mixer change.
struct AudioLock {
    AudioLock() {
        if (Kit().backend) Kit().backend->lockAudio();
    }
    ~AudioLock() {
        if (Kit().backend) Kit().backend->unlockAudio();
    }
};

}  // namespace

int LoadSound(const char* path, int voices, int unused) {
    (void)unused;
    KitState& k = Kit();
    if (!k.mixer || !path) return -1;
    const std::string full = KitDataPath(path);
    // Where sounds wait for the first frame (the window game) the music is
    // not read at all: it streams from its file as it plays, a few blocks
    // held at a time instead of its megabytes from the start.
    std::unique_ptr<SampleStream> stream;
    if (KitSoundWaits() && KitIsMusic(path)) stream = OpenGameSoundStream(full.c_str());
    // Read later only a WAV whose headers hold; anything else (no WAV, a
    // damaged one, a sound packed another way) is read now, as it always was.
    GameSoundShape shape;
    const bool waits = !stream && KitSoundWaits() && CheckGameSound(full.c_str(), &shape);
    SoundData data;
    if (!stream && !waits && !LoadGameSound(full.c_str(), data)) return -1;
    const int voiceCount = voices < 1 ? 1 : voices;
    int index;
    {
        AudioLock lock;
        index = stream ? k.mixer->addStreamed(std::move(stream), voiceCount)
                : waits ? k.mixer->addWaiting(shape.channels, shape.rate, voiceCount)
                        : k.mixer->add(std::move(data), voiceCount);
    }
    if (index != int(k.soundPaths.size())) return -1;
    if (waits) KitAddWaitingSound(index, full);
    k.soundPaths.emplace_back(path);
    KitApplySoundSettings();
    return index;
}

void KitSetSilent(bool silent) { Kit().silent = silent; }

int PlaySound(int sound, int type, int fromTop) {
    KitTrace(TRACE_PLAY_SOUND, "%s %d %d", SoundPathForTrace(sound), type, fromTop);
    Mixer* m = MixerFor(sound);
    if (!m) return -1;
    // The only operation that needs the samples (the others set gains and
    // rates, which the header gave).
    KitSoundReady(sound);
    AudioLock lock;
    m->play(sound, type == PLAY_LOOP, fromTop != 0);
    return 0;
}

int StopSound(int sound) {
    KitTrace(TRACE_STOP_SOUND, "%s", SoundPathForTrace(sound));
    Mixer* m = MixerFor(sound);
    if (!m) return -1;
    AudioLock lock;
    m->stop(sound);
    return 0;
}

int SetSoundVolume(int volume, int sound) {
    KitTrace(TRACE_SOUND_VOLUME, "%s %d", SoundPathForTrace(sound), volume);
    Mixer* m = MixerFor(sound);
    if (!m) return -1;
    AudioLock lock;
    m->setVolume(sound, volume);
    return 0;
}

int SetSoundFrequency(int hz, int sound) {
    KitTrace(TRACE_SOUND_FREQUENCY, "%s %d", SoundPathForTrace(sound), hz);
    Mixer* m = MixerFor(sound);
    if (!m) return -1;
    AudioLock lock;
    m->setFrequency(sound, hz);
    return 0;
}

int GetSoundFrequency(int sound) {
    Mixer* m = MixerFor(sound);
    if (!m) return -1;
    AudioLock lock;
    return m->ownRate(sound);
}
