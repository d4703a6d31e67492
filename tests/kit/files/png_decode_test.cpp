// The quick PNG path must give exactly the general decoder's pixels, and
// every file it does not take (or takes and finds damaged) must still load
// as the general decoder loads it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "kit/files/png_fast.h"
#include "kit/draw/raster.h"
#include "kit/files/png_file.h"
#include "tests/support/game_fixture.h"

namespace {

// The general decoder's reading, as 0xAARRGGBB, or empty when it fails.
std::vector<uint32_t> General(const char* path, int& w, int& h) {
    int n;
    unsigned char* data = stbi_load(path, &w, &h, &n, 4);
    std::vector<uint32_t> out;
    if (!data) return out;
    for (int i = 0; i < w * h; ++i) {
        const unsigned char* p = data + 4 * i;
        out.push_back(uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
    stbi_image_free(data);
    return out;
}

void ExpectSameAsGeneral(const char* path, bool quick) {
    int w = 0, h = 0, qw = 0, qh = 0;
    const std::vector<uint32_t> general = General(path, w, h);
    std::vector<uint32_t> fast;
    EXPECT_EQ(DecodeSimplePng(path, qw, qh, fast), quick) << path;
    Image img;
    const bool loaded = LoadPngImage(path, img);
    ASSERT_EQ(loaded, !general.empty()) << path;
    if (!loaded) return;
    EXPECT_EQ(img.width, w) << path;
    EXPECT_EQ(img.height, h) << path;
    EXPECT_TRUE(img.pixels == general) << path;
}

TEST(PngDecode, GamePicturesDecodeAsTheGeneralDecoderDoes) {
    // stb_image_write picks a row filter per row, so these use all five.
    for (const char* name : {"image/Crasher4.png", "image/fire.png", "image/hitpng.png", "image/rloop.png",
                             "image/321.png", "image/laserball.png", "title/title.png", "title/ent.png",
                             "image/retire.png", "image/pit.png", "image/dash.png", "image/gsc.png"})
        ExpectSameAsGeneral((std::string(TORVEL_DATA_DIR) + "/" + name).c_str(), true);
}

TEST(PngDecode, OtherAndDamagedFilesGoToTheGeneralDecoder) {
    TempWorkFolder folder(false);
    std::vector<unsigned char> pixels(37 * 23 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7 + i / 5);
    struct Case {
        const char* file;
        int components;
        bool quick;
    };
    const Case cases[] = {{"rgba.png", 4, true}, {"rgb.png", 3, false}, {"grey.png", 1, false}, {"ga.png", 2, false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(stbi_write_png(c.file, 37, 23, c.components, pixels.data(), 37 * c.components));
        ExpectSameAsGeneral(c.file, c.quick);
    }
    // The RGBA file cut short, and with a byte of its stream changed.
    std::ifstream in("rgba.png", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream("cut.png", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    ExpectSameAsGeneral("cut.png", false);
    std::string changed = bytes;
    changed[60] = char(changed[60] ^ 0x55);
    std::ofstream("changed.png", std::ios::binary) << changed;
    int w, h;
    std::vector<uint32_t> out;
    if (DecodeSimplePng("changed.png", w, h, out)) ExpectSameAsGeneral("changed.png", true);
    else ExpectSameAsGeneral("changed.png", false);
}

}  // namespace
