// The WAV reader on files made here: the formats it reads, and every kind of
// broken file it refuses without touching what it was given.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "kit/files/wav.h"
#include "tests/support/game_fixture.h"
#include "tests/support/sound_samples.h"

namespace {

// Builds WAV files as byte strings and checks what the readers make of them, whole and streamed.
// Put16 and Put32 write the numbers, Chunk wraps a body with its id and size, Fmt and Pcm16 make
// the usual contents, and Riff puts the outer header on. Parse hands such a string straight to
// ParseWav; the tests of LoadWav, LoadGameSound and OpenGameSoundStream write it to a file first,
// under a relative name, so they make their TempWorkFolder before anything else.
void Put16(std::string& b, int v) {
    b += char(v & 0xFF);
    b += char((v >> 8) & 0xFF);
}
// Low byte first, as RIFF wants it: 0x7FFFFFF0 goes in as F0 FF FF 7F.
void Put32(std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF);
}
// The size field counts the body alone, not the id, the size itself or the pad byte. "abc" is
// stored with size 3 but takes 4 + 4 + 3 + 1 = 12 bytes. The id must be four characters, or
// everything after it shifts.
std::string Chunk(const std::string& id, const std::string& body) {
    std::string c = id;
    Put32(c, uint32_t(body.size()));
    c += body;
    if (body.size() % 2) c += '\0';
    return c;
}
// A blockAlign left at -1 is worked out from the format: 2 channels of 16 bits give 4, and at
// 22050 Hz a byte rate of 88200. A value of 0 or more is written as given, and the byte rate
// follows it, so a test can make a header that contradicts itself.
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
// The outer size covers "WAVE" and the chunks, hence the 4. Bytes a test appends to the result
// afterwards are not counted in it.
std::string Riff(const std::string& chunks) {
    std::string w = "RIFF";
    Put32(w, uint32_t(4 + chunks.size()));
    return w + "WAVE" + chunks;
}
// Negative values go in as two's complement: -1000 is 0xFC18, stored as 18 FC.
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
    // The length 4 must be given: the first byte is zero, and a plain C string would end there.
    // 8-bit samples are unsigned around 128, so each becomes (b - 128) * 256: 0x00 gives -32768,
    // 0x80 gives 0, 0xFF gives 127 * 256 = 32512, 0x40 gives -64 * 256 = -16384.
    ASSERT_TRUE(Parse(Riff(Fmt(2, 8000, 8) + Chunk("data", std::string("\x00\x80\xFF\x40", 4))), d));
    EXPECT_EQ(d.channels, 2);
    EXPECT_EQ(d.samples, (std::vector<int16_t>{-32768, 0, 32512, -16384}));
}

TEST(WavReader, SkipsUnknownChunksAndReadsTheExtensibleFormat) {
    std::string ext;
    // This tag says that the real format stands in the sub-format further on. The body comes to 40
    // bytes: the usual 16, then 2 for the extension size and the 22 it announces (2 + 4 + 2 + 14).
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
    // A reader that stepped over 3 bytes instead of 4 would look for the next header one byte
    // early and never find "fmt ".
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
    // Three 16-bit values are 6 bytes and a stereo frame takes 4, so one whole frame is left and
    // the 3 goes.
    ASSERT_TRUE(Parse(Riff(Fmt(2, 8000, 16) + Chunk("data", Pcm16({1, 2, 3}))), d));
    EXPECT_EQ(d.samples, (std::vector<int16_t>{1, 2}));
}

TEST(WavReader, RejectsBrokenFilesAndLeavesTheOutputAlone) {
    // 52 bytes: 12 of RIFF header, 24 of fmt chunk, 16 of data chunk. The cases below cut and
    // patch it by these offsets; keeping 14 bytes, for one, ends it two bytes into the fmt chunk's
    // header.
    const std::string good = Riff(Fmt(1, 8000, 16) + Chunk("data", Pcm16({1, 2, 3, 4})));
    std::string lyingData = Riff(Fmt(1, 8000, 16));
    lyingData += "data";
    // Still positive as a signed 32-bit number, so a check for negative sizes would not catch it;
    // only 4 bytes really follow.
    Put32(lyingData, 0x7FFFFFF0);
    lyingData += Pcm16({1, 2});
    std::string hugeChunk = Riff(Fmt(1, 8000, 16));
    hugeChunk += "LIST";
    // The largest size a header can hold: one pad byte added in 32 bits would wrap it round to 0.
    Put32(hugeChunk, 0xFFFFFFFF);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Where the format is at fault, the data is kept long enough for it: the 3-channel case has
    // three values, one whole frame, so a lack of frames is not what gets it refused.
    const Case cases[] = {
        {"empty", ""},
        {"garbage", std::string(200, '\x5A')},
        {"not RIFF", "RIFX" + good.substr(4)},
        {"not WAVE", good.substr(0, 8) + "AVI " + good.substr(12)},
        {"cut in the data", good.substr(0, good.size() - 3)},
        {"data one byte past the file", good.substr(0, good.size() - 1)},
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
        // Starts out holding three samples of 9, so a reader that clears or fills its output
        // before it has checked the whole file is caught.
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
    // On Linux fopen can open a folder for reading and only the read fails, so a check of the
    // opened handle alone would not refuse it.
    EXPECT_FALSE(LoadWav(".", d));  // a folder
    EXPECT_FALSE(LoadWav(nullptr, d));
}

// The length bound is inclusive: the longest sound the game takes is exactly
// 60 s, and one frame more is refused from the header with a note.
TEST(WavReader, AGameSoundMayLastExactlySixtySecondsAndNotAFrameMore) {
    TempWorkFolder folder(false);
    // A low rate with 8-bit mono keeps the files small: a frame is one byte, so sixty seconds are
    // 60000 bytes of data and the refused file has 60001.
    constexpr int kRate = 1000;
    const struct {
        const char* name;
        int frames;
        bool loads;
    } cases[] = {{"sixty.wav", 60 * kRate, true}, {"longer.wav", 60 * kRate + 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = Riff(Fmt(1, kRate, 8) + Chunk("data", std::string(size_t(c.frames), '\x80')));
        FILE* f = fopen(c.name, "wb");
        ASSERT_TRUE(f);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        SoundData d;
        EXPECT_EQ(LoadGameSound(c.name, d), c.loads);
        EXPECT_EQ(d.samples.size(), c.loads ? size_t(c.frames) : 0u);
        // Streamed music is held to the same bound.
        EXPECT_EQ(OpenGameSoundStream(c.name) != nullptr, c.loads);
    }
}

namespace {

// ASSERT_TRUE needs a function returning void, and its failure leaves only this helper: the
// calling test goes on.
void WriteFile(const char* name, const std::string& bytes) {
    FILE* f = fopen(name, "wb");
    ASSERT_TRUE(f);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

}  // namespace

// A streamed sound gives, block by block, the samples LoadWav gives whole:
// 8-bit and 16-bit, mono and stereo, after a chunk the reader skips, a last
// block cut short; reads past the end are refused.
TEST(WavStream, ReadsTheSamplesLoadWavReadsAnyBlockAtATime) {
    TempWorkFolder folder(false);
    const struct {
        int channels, bits;
    } cases[] = {{1, 16}, {2, 16}, {1, 8}, {2, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.bits << " bits");
        std::string data;
        // Not a multiple of the 400-frame block, so the last block, from frame 800, has 201. In
        // 8-bit mono it also makes the data odd in size, and Chunk pads it.
        const int frames = 1001;
        for (int i = 0; i < frames * c.channels; ++i) {
            // A step of 37 makes neighbouring samples differ, so a block read from a shifted place
            // does not compare equal.
            if (c.bits == 16) Put16(data, (i * 37) % 65536 - 32768);
            else data += char((i * 37) % 256);
        }
        WriteFile("s.wav", Riff(Fmt(c.channels, 22050, c.bits) + Chunk("LIST", "abc") + Chunk("data", data)));
        SoundData whole;
        ASSERT_TRUE(LoadWav("s.wav", whole));
        std::unique_ptr<SampleStream> s = OpenGameSoundStream("s.wav");
        ASSERT_TRUE(s);
        EXPECT_EQ(s->channels(), c.channels);
        EXPECT_EQ(s->rate(), 22050);
        ASSERT_EQ(s->frames(), uint32_t(frames));
        std::vector<int16_t> block(size_t(400 * c.channels));
        // Out of order, as voices ask, and the short last block.
        for (const uint32_t first : {400u, 0u, 800u}) {
            const uint32_t count = std::min(400u, uint32_t(frames) - first);
            ASSERT_TRUE(s->read(first, count, block.data()));
            // Positions in the stream are frames, those in the vector are samples: stereo frame
            // 800 begins at sample 1600.
            const auto from = whole.samples.begin() + std::ptrdiff_t(first) * c.channels;
            EXPECT_TRUE(std::equal(from, from + std::ptrdiff_t(count) * c.channels, block.begin())) << first;
        }
        testing::internal::CaptureStderr();
        // Starts inside the sound but would end at 1100, past frame 1001. The capture keeps what
        // is said about it out of the test's own output.
        EXPECT_FALSE(s->read(900, 200, block.data()));
        testing::internal::GetCapturedStderr();
    }
    EXPECT_FALSE(OpenGameSoundStream("missing.wav"));
    EXPECT_FALSE(OpenGameSoundStream("."));
    EXPECT_FALSE(OpenGameSoundStream(nullptr));
    WriteFile("broken.wav", Riff(Fmt(1, 22050, 16)));
    EXPECT_FALSE(OpenGameSoundStream("broken.wav"));
}

// The file cut short while it streams (replaced by a shorter one in place):
// the missing blocks fail, said once, not once a block.
TEST(WavStream, AFileCutShortWhileItPlaysIsSaidOnce) {
    TempWorkFolder folder(false);
    const std::string data(size_t(8000), '\x10');
    WriteFile("cut.wav", Riff(Fmt(1, 8000, 16) + Chunk("data", data)));
    std::unique_ptr<SampleStream> s = OpenGameSoundStream("cut.wav");
    ASSERT_TRUE(s);
    std::vector<int16_t> block(1000);
    ASSERT_TRUE(s->read(0, 1000, block.data()));
    // Opened for update and cut in place, so the stream's file itself shrinks; a new file renamed
    // over it would leave the old one whole for the stream. Of the 100 bytes left 44 are headers,
    // which leaves 28 frames, so the blocks from 1000 and from 2000 are both gone.
    FILE* f = fopen("cut.wav", "r+b");
    ASSERT_TRUE(f);
    ASSERT_EQ(ftruncate(fileno(f), 100), 0);
    fclose(f);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(s->read(1000, 1000, block.data()));
    EXPECT_FALSE(s->read(2000, 1000, block.data()));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cut.wav could no longer be read"), std::string::npos) << err;
    // The first and the last place of the words are the same only if they occur once; the check
    // before this one rules out that both are npos.
    EXPECT_EQ(err.find("could no longer"), err.rfind("could no longer")) << err;
}
