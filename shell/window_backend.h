// The window of this build: SDL's on the desktop, the page's in the web
// build (kit/backends/web/), with the input names each knows.
#pragma once

#ifdef __EMSCRIPTEN__
#include "kit/backends/web/web_backend.h"
inline KitBackend* KitMakeWindowBackend() { return KitMakeWebBackend(); }
inline const InputNames& WindowInputNames() { return WebInputNames(); }
#else
#include "kit/backends/sdl/sdl_backend.h"
#include "kit/backends/sdl/sdl_input_names.h"
inline KitBackend* KitMakeWindowBackend() { return KitMakeSdlBackend(); }
inline const InputNames& WindowInputNames() { return SdlInputNames(); }
#endif
