#include "kit/backends/sdl/sdl_audio.h"

#include <cstdio>
#include <cstring>

#include "kit/backends/sdl/sdl_clock.h"
#include "kit/backends/sdl/sdl_messages.h"
#include "kit/sound/mixer.h"

namespace {

constexpr int kAudioChannels = 2;
constexpr Uint16 kAudioBufferFrames = 1024;
// After the sound device went away, how often to look for a new one.
constexpr int64_t kAudioRetryNanos = 2 * kNanosPerSecond;
constexpr const char* kNoSound = "torvel: no sound device found; playing without sound\n";

}  // namespace

// No sound device is not an error: the game then runs silent.
void SdlAudio::open(bool atStart) {
    if (!up_) {
        WithoutStderr([&] { up_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0; });
        if (!up_) {
            if (atStart) fputs(kNoSound, stderr);
            return;
        }
    }
    SDL_AudioSpec want{}, have{};
    want.freq = atStart ? Mixer::kDefaultRate : rate_;
    want.format = AUDIO_S16SYS;
    want.channels = kAudioChannels;
    want.samples = kAudioBufferFrames;
    want.callback = &SdlAudio::Callback;
    want.userdata = this;
    // A device opened again later must take the mixer's rate as it is.
    const int changes = atStart ? SDL_AUDIO_ALLOW_FREQUENCY_CHANGE : 0;
    WithoutStderr([&] { device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, changes); });
    lastTry_ = MonotonicNanos();
    if (device_ == 0) {
        if (atStart) fputs(kNoSound, stderr);
        return;
    }
    if (atStart) rate_ = have.freq;
    wanted_ = false;
    SDL_PauseAudioDevice(device_, held_ ? 1 : 0);
}

void SdlAudio::close() {
    closeDevice();
    if (up_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    up_ = false;
    held_ = false;
    mixer_ = nullptr;
}

void SdlAudio::closeDevice() {
    if (device_) SDL_CloseAudioDevice(device_);
    device_ = 0;
}

void SdlAudio::attachMixer(Mixer* mixer) {
    lock();
    mixer_ = mixer;
    unlock();
}

void SdlAudio::lock() {
    if (device_) SDL_LockAudioDevice(device_);
}

void SdlAudio::unlock() {
    if (device_) SDL_UnlockAudioDevice(device_);
}

void SdlAudio::setHeld(bool held) {
    held_ = held;
    if (device_) SDL_PauseAudioDevice(device_, held ? 1 : 0);
}

void SdlAudio::deviceRemoved(const SDL_AudioDeviceEvent& e) {
    if (!e.iscapture && e.which == device_) lost_ = true;
}

void SdlAudio::afterEvents() {
    if (lost_) {
        // The game goes on; the sound follows the new default device.
        closeDevice();
        wanted_ = true;
        lost_ = false;
        open(false);
    } else if (!device_ && wanted_ && MonotonicNanos() - lastTry_ > kAudioRetryNanos) {
        open(false);
    }
}

// Runs on SDL's audio thread with the device lock held.
void SdlAudio::Callback(void* userdata, Uint8* stream, int bytes) {
    SdlAudio* self = static_cast<SdlAudio*>(userdata);
    const int frames = bytes / int(sizeof(int16_t) * kAudioChannels);
    if (self->mixer_)
        self->mixer_->mix(reinterpret_cast<int16_t*>(stream), frames);
    else
        memset(stream, 0, size_t(bytes));
}
