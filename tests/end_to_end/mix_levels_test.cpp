// The loudness of the game's own sounds, measured as a listener hears them:
// whole replays mixed through the headless capture, and single sounds through
// the mixer at the volumes the game gives them. These measure deterministic
// files, so the tolerances are those of the mix, not of a machine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "kit/sound/mixer.h"
#include "kit/files/wav.h"
#include "shell/assets.h"
#include "tests/support/game_fixture.h"
#include "tests/support/mix_fixture.h"
#include "tools/loudness.h"

namespace {

constexpr int kOutRate = 48000;
constexpr double kNoSampleAtDbfs = -0.3;
constexpr double kMaxLimitedShare = 0.01;

void Print(const char* name, const ReplayMix& m) {
    const LoudnessFigures& f = m.figures;
    std::printf("[ mix      ] %-16s %6.1f LUFS, short-term max %6.1f LUFS, peak %6.1f dBFS (%5.1f dBTP), "
                "%llu samples at full scale, limiter > 3 dB %.3f %%\n",
                name, f.integratedLufs, f.shortTermMaxLufs, f.samplePeakDbfs, f.truePeakDbtp,
                static_cast<unsigned long long>(f.samplesAtFullScale), 100.0 * m.limitedShare);
}

struct Replay {
    const char* name;
    long frames;
    double targetLufs;
    double toleranceLu;
};

const Replay kMenus{"menu", 2700, -20.0, 2.0};
const Replay kRollPlay{"rollplay", 5800, -16.0, 2.0};
const Replay kDif10{"dif10", 11480, -16.0, 2.0};

// A sound of data/ alone in a mixer, at a volume and rate the game gives it.
struct Solo {
    Mixer mixer{kOutRate};
    int sound = -1;
    explicit Solo(const char* path) {
        SoundData d;
        if (LoadWav(path, d)) sound = mixer.add(std::move(d), 3);
    }
    std::vector<int16_t> play(int volume, int rateOffset, bool loop, double seconds, int starts = 1) {
        mixer.setVolume(sound, volume);
        if (rateOffset) mixer.setFrequency(sound, mixer.ownRate(sound) + rateOffset);
        const int frameSamples = kOutRate / 60;
        std::vector<int16_t> out(size_t(seconds * kOutRate) * 2);
        // Restarts a frame apart, as the game does with the alarm.
        for (int i = 0; i < starts; ++i) {
            mixer.play(sound, loop, true);
            mixer.mix(out.data() + size_t(i) * frameSamples * 2, frameSamples);
        }
        const size_t done = size_t(starts) * frameSamples;
        mixer.mix(out.data() + done * 2, int(out.size() / 2 - done));
        return out;
    }
};

LoudnessFigures Measure(const std::vector<int16_t>& stereo) {
    LoudnessFigures f;
    EXPECT_TRUE(MeasureLoudness(stereo.data(), stereo.size() / 2, 2, kOutRate, f));
    return f;
}

void ExpectReplayOnTarget(const Replay& r, const ReplayMix& m) {
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(m.ok);
    Print(r.name, m);
    EXPECT_NEAR(m.figures.integratedLufs, r.targetLufs, r.toleranceLu);
    EXPECT_LT(m.figures.samplePeakDbfs, kNoSampleAtDbfs);
    EXPECT_EQ(m.figures.samplesAtFullScale, 0u);
    EXPECT_LT(m.limitedShare, kMaxLimitedShare);
}

}  // namespace

TEST(MixLevels, TheMenusSitNearMinus20Lufs) { ExpectReplayOnTarget(kMenus, MixReplay(kMenus.name, kMenus.frames)); }

// In a RollPlay flight the music stays audible under the effects.
TEST(MixLevels, ARollPlayFlightSitsNearMinus16LufsWithTheMusicAudible) {
    ExpectReplayOnTarget(kRollPlay, MixReplay(kRollPlay.name, kRollPlay.frames));
    const ReplayMix music = MixReplay(kRollPlay.name, kRollPlay.frames, Stem::MusicOnly);
    const ReplayMix effects = MixReplay(kRollPlay.name, kRollPlay.frames, Stem::EffectsOnly);
    ASSERT_TRUE(music.ok && effects.ok);
    Print("rollplay music", music);
    Print("rollplay effects", effects);
    EXPECT_GE(music.figures.integratedLufs, effects.figures.integratedLufs - 8.0);
}

// The busiest play: hits, shots and the alarm over engine and music.
TEST(MixLevels, ADifLevel10FlightStaysClearOfFullScale) {
    ExpectReplayOnTarget(kDif10, MixReplay(kDif10.name, kDif10.frames));
}

// The engine rises with the speed as the game drives it: from volume 25 at
// its own rate - 3000 at rest to volume 229 at its own rate + 7000 at top
// speed, 48 dB apart by the volume law alone. Its level is set where it
// carries the flight, at top speed, a few LU under the whole flight mix.
TEST(MixLevels, TheEngineRisesWithSpeedAndSitsUnderTheFlightAtTopSpeed) {
    TempWorkFolder folder;
    struct Point {
        double r;  // craftSpeed / topSpeed
        double lufs = 0;
    };
    Point points[] = {{0.0}, {0.25}, {0.5}, {0.75}, {1.0}};
    for (Point& p : points) {
        Solo engine("data/se/flight2.wav");
        ASSERT_GE(engine.sound, 0);
        // The engine step's own formulas.
        const int volume = int((p.r * 80 + 10) / 100 * 255);
        const int offset = int(p.r * 10000 - 3000);
        p.lufs = Measure(engine.play(volume, offset, true, 10.0)).integratedLufs;
        std::printf("[ engine   ] r %.2f: %.1f LUFS\n", p.r, p.lufs);
    }
    for (size_t i = 1; i < sizeof points / sizeof points[0]; ++i) EXPECT_GT(points[i].lufs, points[i - 1].lufs + 1.0);
    const double rest = points[0].lufs, top = points[4].lufs;
    const double volumeSpan = 50.0 * std::log10(229.0 / 25.0);
    EXPECT_NEAR(top - rest, volumeSpan, 3.0);
    EXPECT_NEAR(top, kRollPlay.targetLufs - 3.0, 2.0);
}

// Every effect on its own at its loudest specified volume (the shot: 200 at
// the emitter) peaks at -3 dBFS or below; the alarm as the game plays it,
// started in three frames running.
TEST(MixLevels, ASingleEffectPeaksAtMinus3DbfsOrBelow) {
    TempWorkFolder folder;
    for (const SoundEntry& e : kSoundTable) {
        const std::string path = e.path;
        if (path == "data/bgm/Hazard.wav" || path == "data/se/flight2.wav") continue;
        SCOPED_TRACE(path);
        Solo effect(e.path);
        ASSERT_GE(effect.sound, 0);
        const int volume = path == "data/se/shoot.wav" ? 200 : 255;
        const int starts = path == "data/se/error.wav" ? 3 : 1;
        const LoudnessFigures f = Measure(effect.play(volume, 0, false, 3.0, starts));
        std::printf("[ effect   ] %-26s peak %5.1f dBFS, short-term max %6.1f LUFS\n", e.path, f.samplePeakDbfs,
                    f.shortTermMaxLufs);
        EXPECT_LE(f.samplePeakDbfs, -3.0);
    }
}
