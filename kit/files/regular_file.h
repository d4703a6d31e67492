// Files the player may have put in place (pictures, sounds, music) are
// opened only when they are regular files, and without waiting: a named
// pipe or a device in their place must not freeze the start.
#pragma once

#include <cstdio>

// The file for reading in binary, or null with errno (EINVAL for anything
// that is not a regular file).
FILE* OpenRegularFile(const char* path);
