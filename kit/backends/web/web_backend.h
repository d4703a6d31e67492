// The browser backend: the page's canvas shows the kit's framebuffer, Web
// Audio plays the mixer, and the page's keys and gamepads drive the game.
// Built only by the web build (web/CMakeLists.txt); under Node, where the
// same build runs headless, there is no page and open() says so.
#pragma once

#include "kit/backends/backend.h"
#include "kit/desktop/bindings.h"

// A new page backend, not yet open; the caller owns it.
KitBackend* KitMakeWebBackend();
// Key and pad input names, numbered and named as on the desktop (SDL's
// scancodes and controller names), so a settings file reads the same.
const InputNames& WebInputNames();
