// The kit's drawing calls (kit.h: images, primitives, text, screen
// capture), and their part of the kit's start.
#pragma once

// Kit start: creates the default font of PrintText.
void KitDrawInit();

// Pictures are decoded when first drawn (LoadImage only checks the file's
// header), so a start touches only what its first frames show; eager, as
// they used to be, for the test that both give the same frames.
void KitDecodePicturesWhenDrawn(bool whenDrawn);
