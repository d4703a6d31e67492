// Each fuzz target works in a private temporary folder of its own, made
// its working folder on the first input (so give corpus folders to the
// targets by absolute path, as tools/fuzz.sh does).
#pragma once

#include <cstddef>
#include <cstdint>

void EnterFuzzFolder();
// Writes the bytes as the named file of the folder.
void WriteFuzzFile(const char* name, const uint8_t* data, size_t size);
