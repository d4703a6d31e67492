// A data folder packed small keeps its sounds as Ogg Vorbis: a game sound
// named X.wav that is not there is read from X.ogg, under the same bounds.
#include "kit/files/vorbis_sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "kit/files/wav.h"
#include "tests/support/game_fixture.h"

namespace {

const std::string kFixtures = std::string(TORVEL_SOURCE_DIR) + "/tests/kit/files/vorbis/";

void Copy(const std::string& from, const char* to) { std::filesystem::copy_file(from, to); }

}  // namespace

TEST(VorbisSound, AMissingWavIsReadFromTheOggBesideIt) {
    TempWorkFolder folder(false);
    Copy(kFixtures + "tone.ogg", "tone.ogg");
    SoundData d;
    ASSERT_TRUE(LoadGameSound("tone.wav", d));
    EXPECT_EQ(d.channels, 2);
    EXPECT_EQ(d.rate, 48000);
    ASSERT_EQ(d.samples.size(), 2u * 4800u);  // every frame of the 0.1 s tone
    // A 440 Hz tone, the right channel at half the left's level.
    double left = 0, right = 0;
    for (size_t i = 0; i < d.samples.size(); i += 2) left += std::abs(d.samples[i]), right += std::abs(d.samples[i + 1]);
    EXPECT_NEAR(right / left, 0.5, 0.05);
    EXPECT_NEAR(left / 4800, 8000 * 2 / M_PI, 500);
}

TEST(VorbisSound, TheOggKeepsTheBoundsAndABrokenOneIsRefused) {
    TempWorkFolder folder(false);
    Copy(kFixtures + "long.ogg", "long.ogg");
    FILE* f = std::fopen("broken.ogg", "wb");
    ASSERT_TRUE(f);
    std::fputs("OggS not really", f);
    std::fclose(f);
    const struct {
        const char* name;
    } cases[] = {{"long.wav"}, {"broken.wav"}, {"absent.wav"}, {"long.ogg.txt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SoundData d;
        d.samples = {7};
        EXPECT_FALSE(LoadGameSound(c.name, d));  // 61 s, not Vorbis, nothing there, not a .wav name
        EXPECT_EQ(d.samples, std::vector<int16_t>{7});
    }
    EXPECT_EQ(VorbisSibling("data/se/hit.wav"), "data/se/hit.ogg");
    EXPECT_EQ(VorbisSibling("data/se/hit.png"), "");
}
