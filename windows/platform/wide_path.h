// The game names its files in UTF-8 everywhere; Windows' own file calls
// take UTF-16. The conversions both ways, for the Windows platform files.
#pragma once

#include <string>

std::wstring Wide(const char* utf8);
std::string Utf8(const wchar_t* wide);
// errno for the thread's last Windows error, as the game's messages say
// strerror(errno) on every system.
int ErrnoFromWindows(unsigned long error);
