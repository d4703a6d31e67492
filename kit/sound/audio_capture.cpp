/*
 * Writes the WAV front to back, then patches it: open() puts down a header with zero sizes,
 * addVideoFrame() mixes a block and appends it, and close() seeks back to write the real sizes
 * from frames_. A write that fails along the way only sets failed_, which close() turns into its
 * result.
 */
#include "kit/sound/audio_capture.h"

#include <cerrno>
#include <cstring>

#include "kit/sound/mixer.h"

namespace {

constexpr int kBytesPerSample = 2;
constexpr int kBlockAlign = AudioCapture::kChannels * kBytesPerSample;
constexpr long kHeaderBytes = 44;
// A WAV's sizes are 32-bit: about 6 hours of 48 kHz stereo.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - (kHeaderBytes - 8);

void Put16(uint8_t*& p, uint16_t v) {
    *p++ = uint8_t(v);
    *p++ = uint8_t(v >> 8);
}

void Put32(uint8_t*& p, uint32_t v) {
    Put16(p, uint16_t(v));
    Put16(p, uint16_t(v >> 16));
}

void MakeHeader(uint8_t (&h)[kHeaderBytes], uint32_t dataBytes) {
    uint8_t* p = h;
    std::memcpy(p, "RIFF", 4), p += 4;
    // The RIFF size leaves out its own tag and size field, hence 36 + dataBytes; kMaxDataBytes
    // keeps this sum within 32 bits.
    Put32(p, uint32_t(kHeaderBytes - 8) + dataBytes);
    std::memcpy(p, "WAVEfmt ", 8), p += 8;
    Put32(p, 16);
    Put16(p, 1);  // PCM
    Put16(p, AudioCapture::kChannels);
    Put32(p, AudioCapture::kRate);
    // Bytes per second: 48000 * 4 = 192000.
    Put32(p, AudioCapture::kRate * kBlockAlign);
    Put16(p, kBlockAlign);
    Put16(p, 8 * kBytesPerSample);
    std::memcpy(p, "data", 4), p += 4;
    Put32(p, dataBytes);
}

// Little-endian samples whatever the machine, so the bytes are the same everywhere.
void ToLittleEndian(int16_t* samples, int count) {
    uint8_t* bytes = reinterpret_cast<uint8_t*>(samples);
    for (int i = 0; i < count; ++i) {
        const uint16_t v = uint16_t(samples[i]);
        bytes[2 * i] = uint8_t(v);
        bytes[2 * i + 1] = uint8_t(v >> 8);
    }
}

}  // namespace

AudioCapture::~AudioCapture() {
    if (file_) close();
}

bool AudioCapture::open(const std::string& path, std::string& error) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = "cannot write the audio " + path + ": " + std::strerror(errno);
        return false;
    }
    frames_ = 0;
    failed_ = false;
    uint8_t header[kHeaderBytes];
    MakeHeader(header, 0);
    failed_ = std::fwrite(header, 1, sizeof header, file_) != sizeof header;
    return true;
}

void AudioCapture::addVideoFrame(Mixer& mixer) {
    if (!file_) return;
    mixer.mix(block_, kFramesPerVideoFrame);
    // Checked after mixing, so the mixer's voices move on even when the block is dropped.
    if ((frames_ + kFramesPerVideoFrame) * kBlockAlign > kMaxDataBytes) {
        failed_ = true;  // the rest of a run this long is not kept
        return;
    }
    // Converts in place; the next mix() overwrites block_, so the samples are not needed again.
    ToLittleEndian(block_, kFramesPerVideoFrame * kChannels);
    if (std::fwrite(block_, kBlockAlign, kFramesPerVideoFrame, file_) != size_t(kFramesPerVideoFrame)) failed_ = true;
    frames_ += kFramesPerVideoFrame;
}

bool AudioCapture::close() {
    if (!file_) return false;
    uint8_t header[kHeaderBytes];
    // Still zero sizes in the file if failed_ is set, as the rewrite below is then skipped.
    MakeHeader(header, uint32_t(frames_ * kBlockAlign));
    bool ok = !failed_ && std::fseek(file_, 0, SEEK_SET) == 0 &&
              std::fwrite(header, 1, sizeof header, file_) == sizeof header;
    // fclose comes first in the && so the file is closed even after a failure; it also flushes
    // buffered data, so its result counts.
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    return ok;
}
