// Sounds decoded after the first frame is shown. LoadSound checks a file's
// headers and gives the sound its index at once; its samples are read on a
// helper thread from the first clear on, so a start touches none of the
// 4 MB of sound. Any operation on a sound first makes it ready (waiting for
// the helper or decoding it there and then), so the mixer sees the same
// sounds in the same state as when every sound was decoded at the start.
#pragma once

#include <string>

// After the first frame (the default), or at LoadSound as they used to be,
// for the test that both give the same sound.
void KitDecodeSoundsAfterFirstFrame(bool after);
// Whether a sound loaded now waits (before the first clear) or is decoded
// at once.
bool KitSoundWaits();
// A sound the mixer holds as waiting (index sound) and the file it is read
// from.
void KitAddWaitingSound(int sound, const std::string& path);
// At each clear: starts the helper (at the first), and hands the sounds it
// has decoded to the mixer.
void KitDecodeWaitingSounds();
// Before the game touches a sound: its samples are in the mixer.
void KitSoundReady(int sound);
// Waits until every waiting sound is in the mixer: the end of the start-up
// for those who count what frames allocate (the helper's reading does).
void KitFinishWaitingSounds();
// At kit end: waits for the helper and forgets every waiting sound.
void KitForgetWaitingSounds();
