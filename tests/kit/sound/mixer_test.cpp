// The software mixer on its own (voices in turn, loops, the volume law,
// rate changes).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "kit/core/kit_state.h"
#include "kit/sound/mixer.h"
#include "kit/desktop/player_settings.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/game_fixture.h"
#include "tests/support/sound_samples.h"
#include "kit/core/settings_in_force.h"

namespace {

// A looping sine of whole periods, so the loop seam is part of the wave.
SoundData Sine(int frames, int periods, int rate, double amplitude) {
    SoundData d;
    d.rate = rate;
    for (int i = 0; i < frames; ++i)
        d.samples.push_back(int16_t(std::lrint(amplitude * std::sin(2 * M_PI * periods * i / frames))));
    return d;
}

std::vector<int16_t> Mix(Mixer& m, int frames) {
    std::vector<int16_t> out(size_t(frames) * 2, 12345);
    m.mix(out.data(), frames);
    return out;
}

}  // namespace

TEST(MixerVoices, PlaysTakeTheVoicesInTurnAndAFourthRestartsTheOldest) {
    Mixer m(kOut);
    const int s = m.add(Constant(100, 1000), 3);
    ASSERT_EQ(m.voiceCount(s), 3);
    for (int i = 0; i < 3; ++i) {
        m.play(s, false, true);
        Mix(m, 10);
    }
    EXPECT_DOUBLE_EQ(m.voicePosition(s, 0), 30);
    EXPECT_DOUBLE_EQ(m.voicePosition(s, 1), 20);
    EXPECT_DOUBLE_EQ(m.voicePosition(s, 2), 10);
    m.play(s, false, true);
    Mix(m, 5);
    EXPECT_DOUBLE_EQ(m.voicePosition(s, 0), 5);
    EXPECT_DOUBLE_EQ(m.voicePosition(s, 1), 25);
    EXPECT_DOUBLE_EQ(m.voicePosition(s, 2), 15);
    // All three sound together.
    EXPECT_EQ(Mix(m, 1)[0], 300);
}

TEST(MixerVoices, StopSilencesEveryVoiceOfTheSoundOnly) {
    Mixer m(kOut);
    const int a = m.add(Constant(100, 1000), 3);
    const int b = m.add(Constant(7, 1000), 3);
    m.play(a, true, true);
    m.play(a, true, true);
    m.play(b, true, true);
    m.stop(a);
    EXPECT_FALSE(m.voicePlaying(a, 0));
    EXPECT_FALSE(m.voicePlaying(a, 1));
    EXPECT_EQ(Mix(m, 4), std::vector<int16_t>(8, 7));
}

TEST(MixerVoices, OnceEndsAtTheEndAndLoopWrapsAround) {
    Mixer m(kOut);
    const int once = m.add(Constant(50, 100), 1);
    const int loop = m.add(Constant(60, 100), 1);
    m.play(once, false, true);
    m.play(loop, true, true);
    Mix(m, 150);
    EXPECT_FALSE(m.voicePlaying(once, 0));
    EXPECT_TRUE(m.voicePlaying(loop, 0));
    EXPECT_DOUBLE_EQ(m.voicePosition(loop, 0), 50);
    // Only the loop is left.
    EXPECT_EQ(Mix(m, 300), std::vector<int16_t>(600, 60));
    EXPECT_DOUBLE_EQ(m.voicePosition(loop, 0), 50);
}

TEST(MixerVoices, PlayStartsFromTheTopAgain) {
    Mixer m(kOut);
    const int s = m.add(Constant(1, 1000), 1);
    m.play(s, true, true);
    Mix(m, 400);
    m.play(s, true, true);
    EXPECT_DOUBLE_EQ(m.voicePosition(s, 0), 0);
}

TEST(MixerVoices, UnknownSoundsAreIgnored) {
    Mixer m(kOut);
    for (int bad : {-1, 0, 5}) {
        m.play(bad, true, true);
        m.stop(bad);
        m.setVolume(bad, 100);
        m.setFrequency(bad, 1000);
        EXPECT_EQ(m.ownRate(bad), -1);
    }
    EXPECT_EQ(Mix(m, 3), std::vector<int16_t>(6, 0));
    // A sound without a single frame is refused, not stored.
    EXPECT_EQ(m.add(SoundData{}, 3), -1);
}

TEST(MixerVolume, FollowsTheAttenuationLaw) {
    struct Case {
        int volume;
        double gain;
    };
    const Case cases[] = {
        {255, 1.0},
        {127, std::pow(127 / 255.0, 2.5)},  // -15.1 dB
        {0, 0.0},
        {-5, 0.0},
        {300, std::pow(300 / 255.0, 2.5)},  // louder than full, +3.5 dB
        {100000, Mixer::kMaxGain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        EXPECT_NEAR(Mixer::GainForVolume(c.volume), c.gain, 1e-12);
        Mixer m(kOut);
        const int s = m.add(Constant(4000, 100), 3);
        m.setVolume(s, c.volume);
        m.play(s, true, true);
        const std::vector<int16_t> out = Mix(m, 10);
        EXPECT_NEAR(out[0], 4000 * c.gain, 0.5);
        EXPECT_EQ(out[1], out[0]);
    }
    EXPECT_NEAR(20 * std::log10(Mixer::GainForVolume(127)), 50 * std::log10(127 / 255.0), 1e-9);
}

// Loud sums bend smoothly towards the limiter's ceiling under full scale:
// never wrap, never pass it, keep their order and sign; sums below the knee
// pass unchanged. The limiter counts the frames it cut by more than 3 dB.
TEST(MixerVolume, LoudSumsBendTowardsTheCeilingWithoutClipping) {
    struct Case {
        int16_t value;
        int voices;
        bool over3dB;
    };
    const Case cases[] = {{6000, 3, false},  {10000, 2, false}, {10800, 2, false}, {13000, 2, false},
                          {16000, 2, false}, {20000, 3, true},  {30000, 3, true}};
    int previous = 0;
    for (const Case& c : cases) {
        const int sum = c.value * c.voices;
        SCOPED_TRACE(sum);
        int shown[2];
        for (int sign : {1, -1}) {
            Mixer m(kOut);
            const int s = m.add(Constant(int16_t(sign * c.value), 100), 3);
            for (int i = 0; i < c.voices; ++i) m.play(s, true, true);
            const std::vector<int16_t> out = Mix(m, 10);
            EXPECT_EQ(out[1], out[0]);
            shown[sign > 0 ? 0 : 1] = out[0];
            EXPECT_EQ(m.limiterStats().frames, 10u);
            EXPECT_EQ(m.limiterStats().framesOver3dB, c.over3dB ? 10u : 0u);
        }
        EXPECT_EQ(shown[1], -shown[0]);
        if (sum <= Mixer::kLimiterKnee) {
            EXPECT_EQ(shown[0], sum);
        } else {
            EXPECT_GT(shown[0], previous);
            EXPECT_LT(shown[0], sum);
            EXPECT_LE(shown[0], Mixer::kLimiterCeiling);
        }
        previous = shown[0];
    }
    EXPECT_GT(previous, Mixer::kLimiterCeiling - 100);  // a huge sum sits at the ceiling
}

TEST(MixerVolume, AChangeReachesPlayingVoicesWithoutAJump) {
    Mixer m(kOut);
    const int s = m.add(Constant(10000, 100), 3);
    m.play(s, true, true);
    m.play(s, true, true);
    Mix(m, 10);
    m.setVolume(s, 0);
    const std::vector<int16_t> glide = Mix(m, 2000);
    EXPECT_GT(glide[0], 15000);  // both voices, still nearly full
    for (size_t i = 2; i < glide.size(); i += 2) EXPECT_LE(std::abs(glide[i] - glide[i - 2]), 100) << i;
    EXPECT_EQ(glide[glide.size() - 2], 0);
    EXPECT_TRUE(m.voicePlaying(s, 0));  // silent, not stopped
}

// The player's master volume scales the whole mix after every sound's own
// volume, gliding; muting one sound (music off) keeps its volume for later.
TEST(MixerVolume, MasterGainAndAMutedSoundActAfterTheGamesVolumes) {
    Mixer m(kOut);
    const int music = m.add(Constant(4000, 100), 3);
    const int effect = m.add(Constant(2000, 100), 3);
    m.setVolume(music, 127);
    m.play(music, true, true);
    m.play(effect, true, true);
    const double musicLevel = 4000 * Mixer::GainForVolume(127);
    EXPECT_NEAR(Mix(m, 1)[0], musicLevel + 2000, 0.5);

    m.setMasterGain(0.5);
    const std::vector<int16_t> glide = Mix(m, 1000);
    for (size_t i = 2; i < glide.size(); i += 2) EXPECT_LE(std::abs(glide[i] - glide[i - 2]), 30) << i;
    EXPECT_NEAR(glide[glide.size() - 2], (musicLevel + 2000) * 0.5, 0.5);

    m.setSoundMuted(music, true);
    EXPECT_NEAR(Mix(m, 1000)[1998], 1000, 0.5);
    m.setSoundMuted(music, false);
    EXPECT_NEAR(Mix(m, 1000)[1998], (musicLevel + 2000) * 0.5, 0.5);  // its own volume is back
    m.setMasterGain(0);
    EXPECT_EQ(Mix(m, 1000)[1998], 0);
    EXPECT_TRUE(m.voicePlaying(music, 0));
}

TEST(MixerRate, ARateChangeChangesHowFastEveryVoiceConsumesTheSource) {
    Mixer m(kOut);
    const int s = m.add(Constant(1, 100000, 24000), 3);
    EXPECT_EQ(m.ownRate(s), 24000);
    m.play(s, false, true);
    Mix(m, 100);
    EXPECT_DOUBLE_EQ(m.voicePosition(s, 0), 50);  // own rate: half the output's
    m.setFrequency(s, 48000);
    Mix(m, 100);
    EXPECT_DOUBLE_EQ(m.voicePosition(s, 0), 150);
    m.setFrequency(s, 96000);
    Mix(m, 100);
    EXPECT_DOUBLE_EQ(m.voicePosition(s, 0), 350);
    m.setFrequency(s, -1);
    Mix(m, 100);
    EXPECT_DOUBLE_EQ(m.voicePosition(s, 0), 400);
    EXPECT_EQ(m.ownRate(s), 24000);
    // A voice started later plays at the rate set before.
    m.setFrequency(s, 12000);
    m.play(s, false, true);
    Mix(m, 100);
    EXPECT_DOUBLE_EQ(m.voicePosition(s, 1), 25);
}

TEST(MixerRate, RatesOutsideTheRangeAreHeldToIt) {
    struct Case {
        int hz;
        double advancePer48000;
    };
    const Case cases[] = {{0, 24000}, {-7, Mixer::kMinRate}, {50, Mixer::kMinRate}, {1 << 30, Mixer::kMaxRate}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hz);
        Mixer m(kOut);
        const int s = m.add(Constant(1, 100000, 24000), 1);
        m.setFrequency(s, c.hz);
        m.play(s, true, true);
        Mix(m, kOut / 10);
        EXPECT_NEAR(m.voicePosition(s, 0), c.advancePer48000 / 10, 1e-3);
    }
}

TEST(MixerRate, InterpolatesBetweenSourceSamples) {
    Mixer m(kOut);
    SoundData d;
    d.samples = {0, 1000, 3000, 3000};
    d.rate = kOut / 2;
    const int s = m.add(std::move(d), 1);
    m.play(s, false, true);
    const std::vector<int16_t> out = Mix(m, 9);
    const int16_t left[] = {0, 500, 1000, 2000, 3000, 3000, 3000, 3000, 0};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(out[2 * size_t(i)], left[i]) << i;
}

TEST(MixerRate, EngineStylePitchChangesAndTheLoopSeamDoNotClick) {
    // A 440 Hz loop whose rate changes every 800 output frames (one game
    // frame), as the engine sound does. Without a jump in position or gain,
    // no step between output samples can exceed the steepest slope of the
    // fastest wave played.
    const int rate = 44100, frames = 4410, periods = 44;
    const double amplitude = 8000;
    Mixer m(kOut);
    const int s = m.add(Sine(frames, periods, rate, amplitude), 3);
    m.play(s, true, true);
    int16_t previous = 0;
    double maxStep = 0;
    double maxHz = 0;
    for (int frame = 0; frame < 120; ++frame) {
        const int hz = rate - 3000 + (frame * 997) % 10000;
        m.setFrequency(s, hz);
        m.setVolume(s, 25 + (frame * 37) % 230);
        maxHz = std::max(maxHz, double(hz));
        const std::vector<int16_t> out = Mix(m, 800);
        for (size_t i = 0; i < out.size(); i += 2) {
            if (frame > 0 || i > 0) maxStep = std::max(maxStep, double(std::abs(out[i] - previous)));
            previous = out[i];
        }
    }
    const double toneHz = double(periods) * rate / frames * maxHz / rate;
    const double slopeLimit = 2 * M_PI * toneHz / kOut * amplitude;
    // Volume may glide from silence to full in no less than ~5 ms.
    const double glideLimit = amplitude / 256;
    EXPECT_LT(maxStep, slopeLimit + glideLimit + 2);
}

TEST(MixerAllocation, PlayingChangingAndMixingAllocateNothing) {
    Mixer m(kOut);
    const int s = m.add(Constant(5, 1000), 3);
    std::vector<int16_t> out(2 * 4096);
    const uint64_t before = AllocationCount();
    for (int i = 0; i < 10; ++i) {
        m.play(s, i % 2 == 0, true);
        m.setVolume(s, 20 * i);
        m.setFrequency(s, 1000 * (i + 1));
        m.mix(out.data(), 4096);
        m.stop(s);
    }
    EXPECT_EQ(AllocationCount(), before);
}

// The player's settings reach the mixer through the kit: master volume and
// mute for everything, music off for the music only, also for a music
// loaded after the settings were applied.
TEST(PlayerSettingsSound, VolumeMuteAndMusicReachTheMixer) {
    TempWorkFolder folder;
    GameRun run;
    PlayerSettings s;
    EXPECT_EQ(MasterGainFor(s), 1.0);  // exactly: the game's own mix
    s.volumePercent = 50;
    EXPECT_NEAR(MasterGainFor(s), 0.35355, 1e-5);
    s.muted = true;
    EXPECT_EQ(MasterGainFor(s), 0.0);
    s.muted = false;
    s.music = false;
    KitApplySettings(s);
    EXPECT_NEAR(Kit().mixer->masterGain(), 0.35355, 1e-5);
    KitApplySettings(PlayerSettings{});
    EXPECT_EQ(Kit().mixer->masterGain(), 1.0);
}

// Each step of the setting heard as about the same step: 30 dB a decade,
// 10 % quiet but heard.
TEST(PlayerSettingsSound, TheVolumeCurveGivesItsDecibels) {
    const struct {
        int percent;
        double decibels;
    } cases[] = {{10, -30.0}, {20, -20.97}, {30, -15.69}, {50, -9.03}, {70, -4.65}, {90, -1.37}, {100, 0.0}};
    for (const auto& c : cases) EXPECT_NEAR(MasterDecibelsFor(c.percent), c.decibels, 0.01) << c.percent;
    EXPECT_TRUE(std::isinf(MasterDecibelsFor(0)));
    for (int p = 10; p <= 100; p += 10) EXPECT_LT(MasterDecibelsFor(p - 10), MasterDecibelsFor(p)) << p;
}

TEST(MixerHold, AHeldSoundStandsStillAndGoesOnWhereItStood) {
    Mixer m(kOut);
    const int music = m.add(Constant(4000, 10000), 1);
    const int effect = m.add(Constant(2000, 10000), 1);
    m.play(music, true, true);
    m.play(effect, true, true);
    Mix(m, 100);
    const double stood = m.voicePosition(effect, 0);
    m.setSoundHeld(effect, true);
    m.setSoundPlayerGain(music, 0.25);
    const std::vector<int16_t> held = Mix(m, 2000);
    EXPECT_EQ(m.voicePosition(effect, 0), stood);
    EXPECT_NEAR(held[held.size() - 2], 1000, 0.5);  // the music alone, a quarter as loud
    m.setSoundHeld(effect, false);
    m.setSoundPlayerGain(music, 1.0);
    const std::vector<int16_t> free = Mix(m, 2000);
    EXPECT_GT(m.voicePosition(effect, 0), stood);
    EXPECT_NEAR(free[free.size() - 2], 6000, 0.5);
}

TEST(MixerHold, AtFullPlayerGainTheMixIsTheGamesOwnToTheBit) {
    Mixer plain(kOut), touched(kOut);
    for (Mixer* m : {&plain, &touched}) {
        const int s = m->add(Sine(4800, 7, kOut, 9000), 2);
        m->setVolume(s, 200);
        m->play(s, true, true);
    }
    touched.setSoundPlayerGain(0, 0.3);
    touched.setSoundPlayerGain(0, 1.0);
    touched.setSoundHeld(0, true);
    touched.setSoundHeld(0, false);
    EXPECT_EQ(Mix(plain, 4000), Mix(touched, 4000));
}

// In a held game (pause menu, inactive window) only the music plays, softer;
// a volume change in the window plays the preview tone, which is never held.
TEST(PlayerSettingsSound, WhileHeldOnlyTheMusicPlaysAndAVolumeChangeIsHeard) {
    TempWorkFolder folder;
    GameRun run;
    ASSERT_TRUE(run.frames(5));
    KitState& k = Kit();
    int music = -1, effect = -1;
    for (size_t i = 0; i < k.soundPaths.size(); ++i) {
        const bool isMusic = k.soundPaths[i].rfind("data/bgm/", 0) == 0;
        if (isMusic && k.mixer->voicePlaying(int(i), 0)) music = int(i);
        if (!isMusic && effect < 0) effect = int(i);
    }
    ASSERT_GE(effect, 0);
    ASSERT_EQ(PlaySound(effect, PLAY_LOOP, 1), 0);
    ASSERT_GE(music, 0);
    ASSERT_GE(effect, 0);
    std::vector<int16_t> out(2000);
    KitHoldSounds(true);
    const double musicAt = k.mixer->voicePosition(music, 0), effectAt = k.mixer->voicePosition(effect, 0);
    k.mixer->mix(out.data(), 1000);
    EXPECT_GT(k.mixer->voicePosition(music, 0), musicAt);
    EXPECT_EQ(k.mixer->voicePosition(effect, 0), effectAt);

    PlayerSettings quieter = KitCurrentSettings();
    quieter.volumePercent = 50;
    KitSettingsChangedInWindow(quieter);
    const size_t tone = k.soundPaths.size() - 1;
    EXPECT_EQ(k.soundPaths[tone], "(volume preview)");
    EXPECT_TRUE(k.mixer->voicePlaying(int(tone), 0));
    k.mixer->mix(out.data(), 1000);
    EXPECT_GT(k.mixer->voicePosition(int(tone), 0), 0.0);

    KitHoldSounds(false);
    k.mixer->mix(out.data(), 1000);
    EXPECT_GT(k.mixer->voicePosition(effect, 0), effectAt);
    KitApplySettings(PlayerSettings{});
}

// A player's own sound may be stereo: each side keeps its channel, also
// between source samples when the rate differs from the output's.
TEST(MixerChannels, AStereoSourceKeepsItsSides) {
    struct Case {
        int rate;
        const char* what;
    } const cases[] = {{kOut, "sample for sample"}, {kOut / 3, "interpolated"}};
    for (const Case& c : cases) {
        SoundData d;
        d.rate = c.rate;
        d.channels = 2;
        // Left rises, right stays: a swap, a copy or a shared value all show.
        for (int i = 0; i < 400; ++i) {
            d.samples.push_back(int16_t(1000 + 10 * i));
            d.samples.push_back(-3000);
        }
        Mixer m(kOut);
        const int s = m.add(std::move(d), 1);
        m.play(s, false, true);
        const std::vector<int16_t> out = Mix(m, 300);
        for (int f = 0; f < 300; ++f) {
            const double want = 1000 + 10.0 * f * c.rate / kOut;
            EXPECT_NEAR(out[2 * size_t(f)], want, 1.0) << c.what << " left " << f;
            EXPECT_EQ(out[2 * size_t(f) + 1], -3000) << c.what << " right " << f;
        }
    }
}

// The first sample after a volume change is one glide step from the last
// one before it: a jump there is a click.
TEST(MixerVolume, TheFirstSampleAfterAChangeIsOneGlideStepAway) {
    for (const int volume : {0, 128, 255}) {
        Mixer m(kOut);
        const int s = m.add(Constant(12000, 100), 1);
        m.setVolume(s, 200);
        m.play(s, true, true);
        const int16_t before = Mix(m, 64)[2 * 63];
        m.setVolume(s, volume);
        const int16_t after = Mix(m, 1)[0];
        EXPECT_LE(std::abs(after - before), 12000 / 256 + 1) << "to volume " << volume;
    }
}

namespace {

// A source that hands out a sound held in memory, counting its reads; reads
// at or past failFrom fail.
class MemoryStream : public SampleStream {
public:
    MemoryStream(const SoundData& d, uint32_t failFrom, int* reads) : d_(d), failFrom_(failFrom), reads_(reads) {}
    int channels() const override { return d_.channels; }
    int rate() const override { return d_.rate; }
    uint32_t frames() const override { return uint32_t(d_.samples.size() / size_t(d_.channels)); }
    bool read(uint32_t first, uint32_t count, int16_t* into) override {
        ++*reads_;
        if (first + count > failFrom_) return false;
        std::copy_n(d_.samples.begin() + std::ptrdiff_t(first) * d_.channels, size_t(count) * size_t(d_.channels),
                    into);
        return true;
    }

private:
    SoundData d_;
    uint32_t failFrom_;
    int* reads_;
};

// A stereo sine whose sides differ, of frames frames.
SoundData TwoSides(int frames, int channels, int rate) {
    SoundData d = Sine(frames, 7, rate, 9000);
    if (channels == 2) {
        std::vector<int16_t> both;
        for (size_t i = 0; i < d.samples.size(); ++i) {
            both.push_back(d.samples[i]);
            both.push_back(int16_t(-d.samples[i] / 2 + int16_t(i % 50)));
        }
        d.samples = both;
        d.channels = 2;
    }
    return d;
}

}  // namespace

// A sound streamed a block at a time is heard sample for sample as the same
// sound held whole: across block edges, a last block cut short, the loop's
// seam, three voices far apart and rate changes that skip frames; and a
// block is read once while it is kept, not once per frame or per voice.
TEST(MixerStream, AStreamedSoundIsHeardAsTheSameSoundHeldWhole) {
    const struct {
        int channels;
        bool loop;
        int rate;  // set after the first voice starts; 0 keeps the sound's own
    } cases[] = {{1, true, 0}, {2, true, 0}, {2, true, 131000}, {1, true, 17000}, {2, false, 0}, {1, false, 99000}};
    constexpr int kFrames = int(StreamedSamples::kBlockFrames) * 2 + 1234;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, loop " << c.loop << ", rate " << c.rate);
        const SoundData d = TwoSides(kFrames, c.channels, 44100);
        int reads = 0;
        Mixer whole(kOut), streamed(kOut);
        const int a = whole.add(SoundData(d), 3);
        const int b = streamed.addStreamed(std::make_unique<MemoryStream>(d, UINT32_MAX, &reads), 3);
        ASSERT_GE(b, 0);
        std::vector<int16_t> heardWhole, heardStreamed;
        for (int step = 0; step < 12; ++step) {
            if (step % 4 == 0) whole.play(a, c.loop, true), streamed.play(b, c.loop, true);
            if (step == 1 && c.rate) whole.setFrequency(a, c.rate), streamed.setFrequency(b, c.rate);
            for (const int16_t s : Mix(whole, 3001)) heardWhole.push_back(s);
            for (const int16_t s : Mix(streamed, 3001)) heardStreamed.push_back(s);
        }
        ASSERT_EQ(heardWhole, heardStreamed);
        EXPECT_NE(heardStreamed[2 * 100], 0);  // not silence
        // The sound's three blocks fit in the six kept for three voices:
        // each is read once, however often the voices pass it.
        EXPECT_LE(reads, 3);
    }
}

// A source that fails (its file cut short after the start) is silence where
// its blocks are missing; what it did give still plays.
TEST(MixerStream, AFailingSourceIsSilenceWhereItsBlocksAreMissing) {
    const SoundData d = Constant(5000, int(StreamedSamples::kBlockFrames) * 2);
    int reads = 0;
    Mixer m(kOut);
    const int s = m.addStreamed(std::make_unique<MemoryStream>(d, StreamedSamples::kBlockFrames, &reads), 1);
    m.play(s, false, true);
    const std::vector<int16_t> out = Mix(m, int(StreamedSamples::kBlockFrames) * 2);
    const size_t edge = 2 * size_t(StreamedSamples::kBlockFrames);
    EXPECT_EQ(out[0], 5000);
    EXPECT_EQ(out[edge - 4], 5000);
    EXPECT_EQ(out[edge + 2], 0);
    EXPECT_EQ(out.back(), 0);
    EXPECT_EQ(m.addStreamed(nullptr, 1), -1);
}
