// Where the kit reads the game's pictures and sounds. The game names them by
// their relative paths ("data/se/hit.wav"); an installed game keeps them in
// a shared folder elsewhere, so the kit maps the "data/" prefix onto it.
// Traces and handles keep the relative names.
#pragma once

#include <string>

// The file to open for an asset path: path itself unless a data folder is
// set and path starts with "data/".
std::string KitDataPath(const char* path);
