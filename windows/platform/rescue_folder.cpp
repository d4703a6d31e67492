// Where the records go on Windows when the game ends with a save still
// failing: %LOCALAPPDATA%\torvel\rescue (this machine's own application
// data, never a roaming copy), made here, as the portable code makes
// folders by '/' alone.
#include <windows.h>

#include <shlobj.h>

#include <cstdio>
#include <string>

#include "records/record_copies.h"
#include "windows/platform/wide_path.h"

void RescueFolder(char* out, size_t outSize) {
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    std::wstring folder = local && *local ? std::wstring(local) + L"\\torvel\\rescue" : std::wstring();
    if (!folder.empty()) SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    for (wchar_t& c : folder)
        if (c == L'\\') c = L'/';
    snprintf(out, outSize, "%s", Utf8(folder.c_str()).c_str());
}
