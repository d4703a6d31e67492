// The Windows build's stand-in for <dlfcn.h>: the Linux game looks up
// Xlib by name to watch the X connection; Windows has no X display, so no
// library is ever found.
#pragma once

#define RTLD_LAZY 1
#define RTLD_NOLOAD 4
inline void* dlopen(const char*, int) { return nullptr; }
inline void* dlsym(void*, const char*) { return nullptr; }
inline int dlclose(void*) { return 0; }
