// Audio out of headless runs: 800 stereo samples per frame against the
// virtual clock, a sound started in frame N beginning at sample 800*N, and
// the same bytes from the same run.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "kit/sound/audio_capture.h"
#include "kit/kit.h"
#include "kit/core/kit_state.h"
#include "kit/core/kit_core.h"
#include "kit/files/wav.h"
#include "kit/backends/virtual_backend.h"
#include "tests/support/game_fixture.h"
#include "tests/support/headless_process.h"

namespace {

constexpr int kPerFrame = AudioCapture::kFramesPerVideoFrame;
constexpr long kHeaderBytes = 44;

// A mono 48 kHz WAV holding one value throughout: the frame it starts in
// is then plain to see in the capture.
void WriteConstantWav(const std::string& path, int16_t value, int frames) {
    std::string b = "RIFF....WAVEfmt ";
    auto put = [&b](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b.push_back(char(v >> (8 * i)));
    };
    put(16, 4), put(1, 2), put(1, 2), put(48000, 4), put(96000, 4), put(2, 2), put(16, 2);
    b += "data";
    put(uint32_t(frames * 2), 4);
    for (int i = 0; i < frames; ++i) put(uint16_t(value), 2);
    std::ofstream(path, std::ios::binary) << b;
}

struct Capture {
    int rate = 0, channels = 0, bits = 0;
    std::vector<int16_t> samples;  // interleaved stereo
};

Capture ReadCapture(const std::string& bytes) {
    Capture c;
    SoundData d;
    if (!ParseWav(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), d)) return c;
    c.rate = d.rate;
    c.channels = d.channels;
    c.bits = bytes.size() > 35 ? uint8_t(bytes[34]) : 0;
    c.samples = std::move(d.samples);
    return c;
}

// Runs body on the kit over a virtual backend whose sound is captured to
// out.wav, and gives what was captured.
template <typename Body>
Capture Captured(TempWorkFolder& folder, Body body) {
    {
        AudioCapture capture;
        std::string error;
        EXPECT_TRUE(capture.open("out.wav", error)) << error;
        VirtualBackend::Options options;
        options.audio = &capture;
        VirtualBackend backend(options);
        KitUseBackend(&backend);
        EXPECT_EQ(KitInit(), 0);
        body();
        KitEnd();
        KitUseBackend(nullptr);
        EXPECT_TRUE(capture.close());
    }
    return ReadCapture(folder.read("out.wav"));
}

}  // namespace

// The rule, on the kit alone: a sound played after the present of frame N
// (the frame traced as N) is silent up to sample 800*N and sounds from it on.
TEST(AudioCapture, ASoundStartedInFrameNBeginsAtSample800N) {
    TempWorkFolder folder(false);
    constexpr int16_t kValue = 1000;
    WriteConstantWav("dc.wav", kValue, 48000);
    for (long n : {1L, 2L, 37L}) {
        SCOPED_TRACE(n);
        const Capture c = Captured(folder, [&] {
            const int sound = LoadSound("dc.wav", 3, -1);
            ASSERT_GE(sound, 0);
            for (long frame = 1; frame <= n; ++frame) PresentFrame();
            PlaySound(sound, PLAY_ONCE, 1);
            PresentFrame();
            PresentFrame();
        });
        ASSERT_EQ(c.samples.size(), size_t(n + 2) * kPerFrame * 2);
        const size_t start = size_t(n) * kPerFrame;
        for (size_t i = 0; i < start; ++i) ASSERT_EQ(c.samples[2 * i], 0) << "early at " << i;
        for (size_t i = start; i < start + 2 * kPerFrame; ++i) {
            ASSERT_EQ(c.samples[2 * i], kValue) << i;
            ASSERT_EQ(c.samples[2 * i + 1], kValue) << i;
        }
    }
}

// StopSound through the kit: a looped sound, played after the present of
// frame N and stopped after that of frame M, sounds from sample 800*N, also
// over its loop's seams, and is silent from sample 800*M on, all its voices
// idle.
TEST(AudioCapture, ALoopedSoundStoppedInFrameMIsSilentFromSample800M) {
    TempWorkFolder folder(false);
    constexpr int16_t kValue = 1000;
    constexpr int kLoopFrames = 1000;  // wraps within a few video frames
    WriteConstantWav("loop.wav", kValue, kLoopFrames);
    const struct {
        long play, stop;
    } cases[] = {{1, 2}, {3, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "played in " << c.play << ", stopped in " << c.stop);
        const Capture cap = Captured(folder, [&] {
            const int sound = LoadSound("loop.wav", 3, -1);
            ASSERT_GE(sound, 0);
            long frame = 0;
            for (; frame < c.play; ++frame) PresentFrame();
            PlaySound(sound, PLAY_LOOP, 1);
            for (; frame < c.stop; ++frame) PresentFrame();
            EXPECT_EQ(StopSound(sound), 0);
            for (int v = 0; v < 3; ++v) EXPECT_FALSE(Kit().mixer->voicePlaying(sound, v)) << "voice " << v;
            PresentFrame();
            PresentFrame();
        });
        ASSERT_EQ(cap.samples.size(), size_t(c.stop + 2) * kPerFrame * 2);
        const size_t start = size_t(c.play) * kPerFrame, stop = size_t(c.stop) * kPerFrame;
        for (size_t i = start; i < stop; ++i) ASSERT_EQ(cap.samples[2 * i], kValue) << "not looping at " << i;
        for (size_t i = stop; i < cap.samples.size() / 2; ++i) {
            ASSERT_EQ(cap.samples[2 * i], 0) << "heard after the stop at " << i;
            ASSERT_EQ(cap.samples[2 * i + 1], 0) << "heard after the stop at " << i;
        }
    }
}

// The headless binary: a 48 kHz 16-bit stereo WAV of 800 samples for every
// present (frames + 1), the same bytes on a second run, and the game's own
// engine start, traced in the frame RETURN is pressed, heard from 800*N on.
TEST(AudioCapture, AHeadlessRunGivesTheSameWavEveryTimeWithSoundsWhereTheClockPutsThem) {
    TempWorkFolder folder;
    constexpr long kFrames = 240, kPress = 100;
    WriteTextFile("press.keys", std::to_string(kPress) + " " + std::to_string(kPress) + " RETURN\n");
    auto run = [](const std::string& out, bool press) {
        std::vector<std::string> args = {"--headless", "--frames", std::to_string(kFrames), "--audio-out", out,
                                         "--trace", "-", "--trace-only", "PlaySound"};
        if (press) args.insert(args.end(), {"--keys", "press.keys"});
        return RunTorvel(args);
    };
    const ProcessResult first = run("a.wav", true), second = run("b.wav", true), quiet = run("c.wav", false);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(second.exitCode, 0) << second.err;
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    const std::string a = folder.read("a.wav");
    EXPECT_TRUE(a == folder.read("b.wav")) << "two runs gave different bytes";
    EXPECT_EQ(FramesOf(ParseTrace(first.out), "PlaySound", "data/se/engstart.wav 1 1"), std::vector<long>{kPress});

    const Capture pressed = ReadCapture(a), untouched = ReadCapture(folder.read("c.wav"));
    EXPECT_EQ(pressed.rate, 48000);
    EXPECT_EQ(pressed.channels, 2);
    EXPECT_EQ(pressed.bits, 16);
    ASSERT_EQ(a.size(), size_t(kHeaderBytes) + size_t(kFrames + 1) * kPerFrame * 4);
    ASSERT_EQ(pressed.samples.size(), untouched.samples.size());
    // The music runs in both from sample 0; the engine start is what differs.
    size_t firstDifference = 0;
    while (firstDifference < pressed.samples.size() &&
           pressed.samples[firstDifference] == untouched.samples[firstDifference])
        ++firstDifference;
    const size_t frame = firstDifference / 2;
    EXPECT_GE(frame, size_t(kPress) * kPerFrame);
    EXPECT_LT(frame, size_t(kPress) * kPerFrame + 48) << "more than 1 ms late";  // its 1 ms fade-in
}

// Without a capture nothing is mixed: tests and plain headless runs spend
// no time on sound, and the music's voice stays where it was started.
TEST(AudioCapture, WithoutACaptureTheVirtualBackendMixesNothing) {
    TempWorkFolder folder;
    GameRun run({}, 0);
    ASSERT_TRUE(run.frames(30));
    constexpr int kMusic = 0;
    EXPECT_TRUE(Kit().mixer->voicePlaying(kMusic, 0));
    EXPECT_EQ(Kit().mixer->voicePosition(kMusic, 0), 0.0);
}
