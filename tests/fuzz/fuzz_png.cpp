// Fuzzes the picture loader: any bytes as a PNG file.
#include "kit/draw/raster.h"
#include "kit/files/png_file.h"
#include "tests/fuzz/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterFuzzFolder();
    WriteFuzzFile("picture.png", data, size);
    Image image;
    if (LoadPngImage("picture.png", image) &&
        (image.pixels.size() != size_t(image.width) * image.height || image.premultiplied.size() != size_t(image.width + 2) * (image.height + 2)))
        __builtin_trap();
    return 0;
}
