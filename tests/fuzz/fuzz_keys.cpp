// Fuzzes the keys-file parser: any bytes as a keys file.
#include <string>

#include "kit/backends/key_script.h"
#include "tests/fuzz/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterFuzzFolder();
    WriteFuzzFile("keys.txt", data, size);
    KeyScript script;
    std::string error;
    if (!ReadKeyScript("keys.txt", script, error) && error.empty()) __builtin_trap();
    return 0;
}
