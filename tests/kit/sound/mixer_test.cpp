// The software mixer on its own (voices in turn, loops, the volume law,
// rate changes) and the WAV reader on files made here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kit/core/kit_state.h"
#include "kit/sound/mixer.h"
#include "kit/desktop/player_settings.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/game_fixture.h"

namespace {

constexpr int kOut = 48000;

SoundData Constant(int16_t value, int frames, int rate = kOut, int channels = 1) {
    SoundData d;
    d.samples.assign(size_t(frames) * size_t(channels), value);
    d.rate = rate;
    d.channels = channels;
    return d;
}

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

// ---- WAV files ----

namespace {

void Put16(std::string& b, int v) {
    b += char(v & 0xFF);
    b += char((v >> 8) & 0xFF);
}
void Put32(std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF);
}
std::string Chunk(const std::string& id, const std::string& body) {
    std::string c = id;
    Put32(c, uint32_t(body.size()));
    c += body;
    if (body.size() % 2) c += '\0';
    return c;
}
std::string Fmt(int channels, int rate, int bits, int tag = 1, int blockAlign = -1) {
    std::string f;
    Put16(f, tag);
    Put16(f, channels);
    Put32(f, uint32_t(rate));
    const int align = blockAlign >= 0 ? blockAlign : channels * bits / 8;
    Put32(f, uint32_t(rate * align));
    Put16(f, align);
    Put16(f, bits);
    return Chunk("fmt ", f);
}
std::string Riff(const std::string& chunks) {
    std::string w = "RIFF";
    Put32(w, uint32_t(4 + chunks.size()));
    return w + "WAVE" + chunks;
}
std::string Pcm16(std::initializer_list<int> values) {
    std::string d;
    for (int v : values) Put16(d, v);
    return d;
}
bool Parse(const std::string& bytes, SoundData& out) {
    return ParseWav(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
}

}  // namespace

TEST(WavReader, Reads16BitMono) {
    SoundData d;
    ASSERT_TRUE(Parse(Riff(Fmt(1, 22050, 16) + Chunk("data", Pcm16({0, 1000, -1000, 32767, -32768}))), d));
    EXPECT_EQ(d.channels, 1);
    EXPECT_EQ(d.rate, 22050);
    EXPECT_EQ(d.samples, (std::vector<int16_t>{0, 1000, -1000, 32767, -32768}));
}

TEST(WavReader, Reads8BitStereoAsSigned16Bit) {
    SoundData d;
    ASSERT_TRUE(Parse(Riff(Fmt(2, 8000, 8) + Chunk("data", std::string("\x00\x80\xFF\x40", 4))), d));
    EXPECT_EQ(d.channels, 2);
    EXPECT_EQ(d.samples, (std::vector<int16_t>{-32768, 0, 32512, -16384}));
}

TEST(WavReader, SkipsUnknownChunksAndReadsTheExtensibleFormat) {
    std::string ext;
    Put16(ext, 0xFFFE);
    Put16(ext, 2);
    Put32(ext, 44100);
    Put32(ext, 44100 * 4);
    Put16(ext, 4);
    Put16(ext, 16);
    Put16(ext, 22);              // extension size
    Put16(ext, 16);              // valid bits
    Put32(ext, 3);               // channel mask
    Put16(ext, 1);               // sub-format: PCM ...
    ext += std::string(14, 'x');  // ... rest of the GUID
    SoundData d;
    const std::string odd = Chunk("LIST", "abc");  // odd size, padded
    ASSERT_TRUE(Parse(Riff(odd + Chunk("fmt ", ext) + Chunk("fact", "1234") + Chunk("data", Pcm16({1, 2, 3, 4})) +
                           Chunk("junk", "zz")),
                      d));
    EXPECT_EQ(d.channels, 2);
    EXPECT_EQ(d.rate, 44100);
    EXPECT_EQ(d.samples, (std::vector<int16_t>{1, 2, 3, 4}));
}

TEST(WavReader, AHalfFrameAtTheEndIsDropped) {
    SoundData d;
    ASSERT_TRUE(Parse(Riff(Fmt(2, 8000, 16) + Chunk("data", Pcm16({1, 2, 3}))), d));
    EXPECT_EQ(d.samples, (std::vector<int16_t>{1, 2}));
}

TEST(WavReader, RejectsBrokenFilesAndLeavesTheOutputAlone) {
    const std::string good = Riff(Fmt(1, 8000, 16) + Chunk("data", Pcm16({1, 2, 3, 4})));
    std::string lyingData = Riff(Fmt(1, 8000, 16));
    lyingData += "data";
    Put32(lyingData, 0x7FFFFFF0);
    lyingData += Pcm16({1, 2});
    std::string hugeChunk = Riff(Fmt(1, 8000, 16));
    hugeChunk += "LIST";
    Put32(hugeChunk, 0xFFFFFFFF);
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"garbage", std::string(200, '\x5A')},
        {"not RIFF", "RIFX" + good.substr(4)},
        {"not WAVE", good.substr(0, 8) + "AVI " + good.substr(12)},
        {"cut in the data", good.substr(0, good.size() - 3)},
        {"cut in a header", good.substr(0, 14)},
        {"data size beyond the file", lyingData},
        {"chunk size beyond the file", hugeChunk},
        {"no fmt", Riff(Chunk("data", Pcm16({1, 2})))},
        {"no data", Riff(Fmt(1, 8000, 16))},
        {"no frames", Riff(Fmt(1, 8000, 16) + Chunk("data", ""))},
        {"fmt too short", Riff(Chunk("fmt ", "abcd") + Chunk("data", Pcm16({1})))},
        {"compressed", Riff(Fmt(1, 8000, 16, 2) + Chunk("data", Pcm16({1})))},
        {"float", Riff(Fmt(1, 8000, 32, 3) + Chunk("data", Pcm16({1, 2})))},
        {"24 bits", Riff(Fmt(1, 8000, 24) + Chunk("data", Pcm16({1, 2, 3})))},
        {"3 channels", Riff(Fmt(3, 8000, 16) + Chunk("data", Pcm16({1, 2, 3})))},
        {"0 channels", Riff(Fmt(0, 8000, 16) + Chunk("data", Pcm16({1, 2, 3})))},
        {"rate 0", Riff(Fmt(1, 0, 16) + Chunk("data", Pcm16({1})))},
        {"block align 0", Riff(Fmt(1, 8000, 16, 1, 0) + Chunk("data", Pcm16({1})))},
        {"block align wrong", Riff(Fmt(1, 8000, 16, 1, 3) + Chunk("data", Pcm16({1, 2, 3})))},
        {"two data chunks", Riff(Fmt(1, 8000, 16) + Chunk("data", Pcm16({1})) + Chunk("data", Pcm16({2})))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoundData d = Constant(9, 3);
        EXPECT_FALSE(Parse(c.bytes, d));
        EXPECT_EQ(d.samples, std::vector<int16_t>(3, 9));
    }
}

TEST(WavReader, LoadsFromAFileAndRefusesMissingOnes) {
    TempWorkFolder folder(false);
    const std::string bytes = Riff(Fmt(1, 11025, 16) + Chunk("data", Pcm16({5, -5})));
    FILE* f = fopen("tone.wav", "wb");
    ASSERT_TRUE(f);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    SoundData d;
    ASSERT_TRUE(LoadWav("tone.wav", d));
    EXPECT_EQ(d.rate, 11025);
    EXPECT_EQ(d.samples, (std::vector<int16_t>{5, -5}));
    EXPECT_FALSE(LoadWav("missing.wav", d));
    EXPECT_FALSE(LoadWav(".", d));  // a folder
    EXPECT_FALSE(LoadWav(nullptr, d));
}

// The player's settings reach the mixer through the kit: master volume and
// mute for everything, music off for the music only, also for a music
// loaded after the settings were applied.
TEST(PlayerSettingsSound, VolumeMuteAndMusicReachTheMixer) {
    TempWorkFolder folder;
    GameRun run;
    PlayerSettings s;
    EXPECT_EQ(MasterGainFor(s), 1.0);
    s.volumePercent = 50;
    EXPECT_NEAR(MasterGainFor(s), 0.25, 1e-12);
    s.muted = true;
    EXPECT_EQ(MasterGainFor(s), 0.0);
    s.muted = false;
    s.music = false;
    KitApplySettings(s);
    EXPECT_NEAR(Kit().mixer->masterGain(), 0.25, 1e-6);
    KitApplySettings(PlayerSettings{});
    EXPECT_EQ(Kit().mixer->masterGain(), 1.0);
}
