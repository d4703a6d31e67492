// The kit's drawing calls (kit.h: images, primitives, text, screen
// capture), and their part of the kit's start.
#pragma once

// Kit start: creates the default font of PrintText.
void KitDrawInit();

// Pictures are decoded after the first frame is shown (LoadImage only
// checks the file's chunks), at the first clear, so the start touches none
// of their pixels and no later frame allocates for them; eager, as they
// used to be, for the test that both give the same frames.
void KitDecodePicturesAfterFirstFrame(bool after);
// At each clear: decodes the pictures still waiting.
void KitDecodeWaitingPictures();
