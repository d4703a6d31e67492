// Fuzzes the sound loader: any bytes as a WAV file, through the file
// loader (its header check first) and the parser alone.
#include "kit/files/wav.h"
#include "tests/fuzz/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterFuzzFolder();
    WriteFuzzFile("sound.wav", data, size);
    SoundData fromFile, fromBytes;
    const bool loaded = LoadGameSound("sound.wav", fromFile);
    const bool parsed = ParseWav(data, size, fromBytes);
    // The header check may refuse what the parser takes, never the reverse.
    if (loaded && (!parsed || fromFile.samples != fromBytes.samples)) __builtin_trap();
    return 0;
}
