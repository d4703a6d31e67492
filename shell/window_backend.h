// The window of this build: SDL's on the desktop, the page's in the web
// build (kit/backends/web/), with the input names each knows, the box that
// shows a refused start, and the call that brings the window forward.
#pragma once

#ifdef __EMSCRIPTEN__
#include "kit/backends/web/web_backend.h"
inline KitBackend* KitMakeWindowBackend() { return KitMakeWebBackend(); }
inline const InputNames& WindowInputNames() { return WebInputNames(); }
// A page has no second copy to bring forward, and says a refused start on
// the page itself.
inline void AskWindowForward() {}
inline void ShowRefusalBox(const char*, const char*) {}
// The page gives the browser's language with --lang at a first start: the
// new settings file keeps it as the player's.
constexpr bool kFirstStartKeepsLanguage = true;
#else
#include "kit/backends/sdl/sdl_backend.h"
#include "kit/backends/sdl/sdl_input_names.h"
#include "kit/backends/sdl/sdl_messages.h"
inline KitBackend* KitMakeWindowBackend() { return KitMakeSdlBackend(); }
inline const InputNames& WindowInputNames() { return SdlInputNames(); }
inline void AskWindowForward() { SdlAskWindowForward(); }
inline void ShowRefusalBox(const char* title, const char* text) { ShowSdlMessageBox(title, text); }
constexpr bool kFirstStartKeepsLanguage = false;
#endif
