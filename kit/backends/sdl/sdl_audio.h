// The sound device: opened at the start if there is one (none is not an
// error: the game runs silent), paused while the game is held, fed by the
// mixer on SDL's audio thread, and followed to a new default device when it
// goes away (or looked for now and then until one answers).
#pragma once

#include <SDL.h>

#include <cstdint>

#include "kit/sound/mixer.h"

class SdlAudio {
public:
    // atStart: the first open, which may take the device's rate and tells
    // the player once when there is no sound.
    void open(bool atStart);
    void close();
    void attachMixer(Mixer* mixer);
    int rate() const { return rate_; }
    void lock();
    void unlock();
    void setHeld(bool held);
    // Events: a device went away (the one in use, or another).
    void deviceRemoved(const SDL_AudioDeviceEvent& e);
    // After the events: reopens a lost device, or tries again for one.
    void afterEvents();

private:
    static void Callback(void* userdata, Uint8* stream, int bytes);
    void closeDevice();

    SDL_AudioDeviceID device_ = 0;
    bool up_ = false;
    bool lost_ = false;
    // A device was lost and none answered since: look again now and then.
    bool wanted_ = false;
    int64_t lastTry_ = 0;
    int rate_ = Mixer::kDefaultRate;
    bool held_ = false;
    Mixer* mixer_ = nullptr;
};
