/*
 * Plays a key script through the game with an audio capture attached, then measures the WAV that
 * comes out. Muting has to wait until GameRun has started the game, and measuring until the
 * capture is closed. A script or capture that cannot be opened fails the test and returns a result
 * with ok false.
 */
#include "tests/support/mix_fixture.h"

#include "kit/sound/audio_capture.h"
#include "kit/core/kit_state.h"
#include "kit/backends/key_script.h"
#include "tests/support/game_fixture.h"

namespace {

constexpr int kMusicSound = 0;  // the first sound loaded

// Works on the sounds loaded by the time of the call. With three sounds, MusicOnly mutes 1 and 2,
// EffectsOnly mutes 0, and All mutes none.
void MuteFor(Stem stem) {
    Mixer& m = *Kit().mixer;
    const int count = int(Kit().soundPaths.size());
    for (int s = 0; s < count; ++s) {
        const bool music = s == kMusicSound;
        if ((stem == Stem::MusicOnly && !music) || (stem == Stem::EffectsOnly && music)) m.setSoundMuted(s, true);
    }
}

}  // namespace

ReplayMix MixReplay(const std::string& name, long frames, Stem stem) {
    ReplayMix result;
    KeyScript script;
    std::string error;
    const std::string keys = std::string(TORVEL_SOURCE_DIR) + "/tests/mix/" + name + ".keys";
    if (!ReadKeyScript(keys.c_str(), script, error)) {
        ADD_FAILURE() << error;
        return result;
    }
    TempWorkFolder folder;
    const std::string wav = folder.path() + "/mix.wav";
    AudioCapture capture;
    if (!capture.open(wav, error)) {
        ADD_FAILURE() << error;
        return result;
    }
    VirtualBackend::Options options;
    options.audio = &capture;
    Mixer::LimiterStats limiter;
    {
        // The inner block ends the game while the capture it writes to still exists. The limiter
        // figures are copied out before that, while the mixer is still there.
        GameRun run(options, 0);
        run.backend().addScript(script);
        MuteFor(stem);
        result.ok = run.frames(frames);
        limiter = Kit().mixer->limiterStats();
    }
    // close() comes first so that it runs even when the replay ended early; measuring is skipped
    // if either failed.
    result.ok = capture.close() && result.ok && MeasureWavLoudness(wav.c_str(), result.figures);
    result.limitedShare = limiter.frames ? double(limiter.framesOver3dB) / double(limiter.frames) : 0.0;
    return result;
}
