// Fuzzes the settings file reader: any bytes as the INI text. Whatever it
// takes must come back the same through the text it writes.
#include <string>

#include "shell/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PlayerSettings read;
    std::string note;
    ParseSettings(reinterpret_cast<const char*>(data), size, read, note);
    const std::string text = FormatSettings(read);
    PlayerSettings again;
    if (!ParseSettings(text.data(), text.size(), again, note) || FormatSettings(again) != text) __builtin_trap();
    return 0;
}
