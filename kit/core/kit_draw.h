// The kit's drawing calls (kit.h: images, primitives, text, screen
// capture), and their part of the kit's start.
#pragma once

// Kit start: creates the default font of PrintText.
void KitDrawInit();
