// The kit's life cycle and frame (kit.h: KitInit, PresentFrame, ...), and
// what the shell and the kit's own files need of them beyond kit.h.
#pragma once

class KitBackend;

// Chooses the backend for the next KitInit; KitEnd forgets it again. The
// kit does not take ownership.
void KitUseBackend(KitBackend* backend);
// The window game's backend: with none chosen, KitInit makes one with make
// and owns it until KitEnd, which forgets make too. The shell names it; the
// kit's core names no backend.
using KitBackendMaker = KitBackend* (*)();
void KitMakeBackendWith(KitBackendMaker make);
// The reason the last KitInit failed, or an empty text.
const char* KitStartError();
// Why the last KitInit that draws read no baked glyph atlas, or an empty
// text.
const char* KitFontAtlasError();

// Moves the frame out of memory lent by the backend into the framebuffer,
// before anything else is shown over it or instead of it.
void KitKeepPicture();
