// The loudness meter against signals whose figures are known: a -20 dBFS
// 1 kHz sine, silence, a full-scale square, and the reference signals of
// the broadcast loudness standard's meter tests (EBU Tech 3341): the
// stereo -23 dBFS tone, the gating cases and a true peak between samples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/loudness.h"

namespace {

constexpr int kRate = 48000;

struct Segment {
    double seconds;
    double dbfs;  // sine peak; below -200 silence
};

// A stereo sine of the same level in both channels, in segments of levels.
std::vector<int16_t> Sine(double hz, const std::vector<Segment>& segments, double phase = 0.0) {
    std::vector<int16_t> out;
    long i = 0;
    for (const Segment& s : segments) {
        const double amplitude = s.dbfs < -200 ? 0.0 : std::pow(10.0, s.dbfs / 20.0) * 32767.0;
        for (long n = 0; n < long(s.seconds * kRate); ++n, ++i) {
            const int16_t v = int16_t(std::lrint(amplitude * std::sin(2 * M_PI * hz * double(i) / kRate + phase)));
            out.push_back(v);
            out.push_back(v);
        }
    }
    return out;
}

LoudnessFigures Measure(const std::vector<int16_t>& stereo) {
    LoudnessFigures f;
    EXPECT_TRUE(MeasureLoudness(stereo.data(), stereo.size() / 2, 2, kRate, f));
    return f;
}

}  // namespace

// Tech 3341 asks for +-0.1 LU on its tones; true peak within +0.2/-0.4 dB.
TEST(Loudness, SteadyAndGatedTonesReadTheirReferenceFigures) {
    struct Case {
        const char* name;
        std::vector<Segment> segments;
        double integrated, shortTermMax, peak;
    };
    const Case cases[] = {
        {"-20 dBFS 1 kHz", {{20, -20}}, -20.0, -20.0, -20.0},
        {"3341 case 1: -23 dBFS", {{20, -23}}, -23.0, -23.0, -23.0},
        {"3341 case 2: -33 dBFS", {{20, -33}}, -33.0, -33.0, -33.0},
        // The -36 dBFS parts fall under the relative gate (-10 LU).
        {"3341 case 3: -36, -23, -36", {{10, -36}, {60, -23}, {10, -36}}, -23.0, -23.0, -23.0},
        // -72 falls under the absolute gate (-70 LUFS) too.
        {"3341 case 4: -72, -36, -23, -36, -72", {{10, -72}, {10, -36}, {60, -23}, {10, -36}, {10, -72}}, -23.0,
         -23.0, -23.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoudnessFigures f = Measure(Sine(1000.0, c.segments));
        EXPECT_NEAR(f.integratedLufs, c.integrated, 0.1);
        EXPECT_NEAR(f.shortTermMaxLufs, c.shortTermMax, 0.1);
        EXPECT_NEAR(f.samplePeakDbfs, c.peak, 0.01);
        EXPECT_NEAR(f.truePeakDbtp, c.peak, 0.2);
        EXPECT_EQ(f.samplesAtFullScale, 0u);
    }
}

TEST(Loudness, SilenceHasNoLoudnessAndNoPeak) {
    const LoudnessFigures f = Measure(std::vector<int16_t>(size_t(kRate) * 2 * 5, 0));
    EXPECT_LT(f.integratedLufs, -200.0);
    EXPECT_LT(f.shortTermMaxLufs, -200.0);
    EXPECT_LT(f.samplePeakDbfs, -200.0);
    EXPECT_EQ(f.samplesAtFullScale, 0u);
    EXPECT_DOUBLE_EQ(f.seconds, 5.0);
}

// A full-scale square is 3 dB louder in power than a full-scale sine, and
// K-weighting lifts its upper harmonics a little more; every sample of it
// counts as at full scale.
TEST(Loudness, AFullScaleSquareIsLouderThanAFullScaleSineAndAllAtFullScale) {
    const int period = kRate / 1000;
    std::vector<int16_t> square;
    for (int i = 0; i < kRate * 10; ++i) {
        const int16_t v = (i % period) < period / 2 ? 32767 : -32767;
        square.push_back(v);
        square.push_back(v);
    }
    const LoudnessFigures sq = Measure(square);
    const LoudnessFigures sine = Measure(Sine(1000.0, {{10, 0.0}}));
    EXPECT_NEAR(sine.integratedLufs, 0.0, 0.1);
    EXPECT_GT(sq.integratedLufs, sine.integratedLufs + 3.0);
    EXPECT_LT(sq.integratedLufs, sine.integratedLufs + 4.5);
    EXPECT_NEAR(sq.samplePeakDbfs, 0.0, 0.01);
    EXPECT_EQ(sq.samplesAtFullScale, square.size());
}

// Tech 3341's true-peak idea: a sine at a quarter of the sample rate whose
// samples fall 45 degrees off its crests shows peaks 3 dB under its true one.
TEST(Loudness, TruePeakSeesTheCrestBetweenSamples) {
    const LoudnessFigures f = Measure(Sine(kRate / 4.0, {{2, -6.0}}, M_PI / 4));
    EXPECT_NEAR(f.samplePeakDbfs, -9.0, 0.05);
    EXPECT_GT(f.truePeakDbtp, -6.4);
    EXPECT_LT(f.truePeakDbtp, -5.8);
}

// Full scale for the count is -0.1 dBFS: 32393 of 32768 and up, either sign.
TEST(Loudness, CountsTheSamplesAtOrAboveMinus01Dbfs) {
    std::vector<int16_t> s(size_t(kRate) * 2, 1000);
    const int16_t loud[] = {32767, -32768, 32393, -32393, 32392, -32392, 32000};
    for (size_t i = 0; i < sizeof loud / sizeof loud[0]; ++i) s[100 * i] = loud[i];
    EXPECT_EQ(Measure(s).samplesAtFullScale, 4u);
}

TEST(Loudness, AFileThatIsNoWavIsRefused) {
    LoudnessFigures f;
    EXPECT_FALSE(MeasureWavLoudness("no such file.wav", f));
    EXPECT_FALSE(MeasureLoudness(nullptr, 0, 0, kRate, f));
}
