// RIFF WAVE reader. The files come from outside the program, so every size
// is checked against the bytes really there before it is used.
#include <cstdio>
#include <cstring>

#include "kit/files/wav.h"

#include "kit/files/vorbis_sound.h"
#include "kit/files/regular_file.h"

namespace {

constexpr size_t kMaxWavBytes = size_t(256) << 20;
constexpr int kMinFileRate = 1000;
constexpr int kMaxFileRate = 384000;
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr size_t kFmtMinBytes = 16;
constexpr size_t kFmtExtensibleBytes = 40;
constexpr size_t kSubFormatOffset = 24;
constexpr size_t kChunkHeader = 8;
constexpr size_t kRiffHeader = 12;
// Sounds longer than this are refused (a damaged or foreign file); the
// game's longest, the music loop, is half of it.
constexpr double kMaxSoundSeconds = 60.0;

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

struct WavFormat {
    int channels = 0;
    int bits = 0;
    int rate = 0;
    int blockAlign = 0;
};

bool ReadFormat(const uint8_t* p, size_t size, WavFormat& fmt) {
    if (size < kFmtMinBytes) return false;
    uint16_t tag = Le16(p);
    if (tag == kFormatExtensible) {
        // The sub-format GUID starts with the plain format tag.
        if (size < kFmtExtensibleBytes) return false;
        tag = Le16(p + kSubFormatOffset);
    }
    if (tag != kFormatPcm) return false;
    fmt.channels = Le16(p + 2);
    const uint32_t rate = Le32(p + 4);
    fmt.blockAlign = Le16(p + 12);
    fmt.bits = Le16(p + 14);
    if (fmt.channels != 1 && fmt.channels != 2) return false;
    if (fmt.bits != 8 && fmt.bits != 16) return false;
    if (rate < uint32_t(kMinFileRate) || rate > uint32_t(kMaxFileRate)) return false;
    fmt.rate = int(rate);
    return fmt.blockAlign == fmt.channels * fmt.bits / 8;
}

void Convert(const uint8_t* data, size_t frames, const WavFormat& fmt, std::vector<int16_t>& out) {
    const size_t count = frames * size_t(fmt.channels);
    out.resize(count);
    for (size_t i = 0; i < count; ++i) {
        if (fmt.bits == 8)
            out[i] = int16_t((int(data[i]) - 128) * 256);  // 8-bit WAV is unsigned
        else
            out[i] = int16_t(Le16(data + 2 * i));
    }
}

}  // namespace

bool ParseWav(const uint8_t* bytes, size_t size, SoundData& out) {
    if (!bytes || size < kRiffHeader) return false;
    if (memcmp(bytes, "RIFF", 4) != 0 || memcmp(bytes + 8, "WAVE", 4) != 0) return false;
    // The RIFF size is often wrong in the wild; the chunks are checked
    // against the real file size instead.
    WavFormat fmt;
    bool haveFormat = false;
    const uint8_t* data = nullptr;
    size_t dataBytes = 0;
    size_t at = kRiffHeader;
    while (size - at >= kChunkHeader) {
        const uint8_t* id = bytes + at;
        const size_t chunk = Le32(bytes + at + 4);
        const uint8_t* body = bytes + at + kChunkHeader;
        const size_t room = size - at - kChunkHeader;
        if (chunk > room) return false;  // truncated
        if (memcmp(id, "fmt ", 4) == 0) {
            if (haveFormat || !ReadFormat(body, chunk, fmt)) return false;
            haveFormat = true;
        } else if (memcmp(id, "data", 4) == 0) {
            if (data) return false;
            data = body;
            dataBytes = chunk;
        }
        at += kChunkHeader + chunk;
        if (chunk % 2 == 1 && at < size) ++at;  // chunks are word aligned
    }
    if (!haveFormat || !data) return false;
    const size_t frames = dataBytes / size_t(fmt.blockAlign);
    if (frames == 0) return false;
    SoundData result;
    Convert(data, frames, fmt, result.samples);
    result.channels = fmt.channels;
    result.rate = fmt.rate;
    out = std::move(result);
    return true;
}

namespace {

// The length the file's chunk headers declare, read without taking memory
// for the sound: false when the headers do not tell (ParseWav then judges
// the file).
bool DeclaredSeconds(FILE* f, double& seconds) {
    uint8_t riff[kRiffHeader];
    if (fseek(f, 0, SEEK_SET) != 0 || fread(riff, 1, kRiffHeader, f) != kRiffHeader) return false;
    if (memcmp(riff, "RIFF", 4) != 0 || memcmp(riff + 8, "WAVE", 4) != 0) return false;
    WavFormat fmt;
    bool haveFormat = false;
    size_t dataBytes = 0;
    bool haveData = false;
    uint8_t header[kChunkHeader];
    while (!(haveFormat && haveData) && fread(header, 1, kChunkHeader, f) == kChunkHeader) {
        const size_t chunk = Le32(header + 4);
        if (memcmp(header, "fmt ", 4) == 0 && !haveFormat) {
            uint8_t body[kFmtExtensibleBytes] = {};
            const size_t want = chunk < kFmtExtensibleBytes ? chunk : kFmtExtensibleBytes;
            if (fread(body, 1, want, f) != want || !ReadFormat(body, chunk, fmt)) return false;
            haveFormat = true;
            if (fseek(f, long(chunk - want + chunk % 2), SEEK_CUR) != 0) return false;
            continue;
        }
        if (memcmp(header, "data", 4) == 0) {
            dataBytes = chunk;
            haveData = true;
        }
        if (fseek(f, long(chunk + chunk % 2), SEEK_CUR) != 0) return false;
    }
    if (!haveFormat || !haveData) return false;
    seconds = double(dataBytes / size_t(fmt.blockAlign)) / fmt.rate;
    return true;
}

}  // namespace

bool LoadWav(const char* path, SoundData& out) {
    if (!path) return false;
    FILE* f = OpenRegularFile(path);
    if (!f) return false;
    std::vector<uint8_t> bytes;
    bool ok = fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? ftell(f) : -1;
    ok = ok && size > 0 && size_t(size) <= kMaxWavBytes && fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(size_t(size));
        ok = fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }
    fclose(f);
    return ok && ParseWav(bytes.data(), bytes.size(), out);
}

bool LoadGameSound(const char* path, SoundData& out) {
    if (!path) return false;
    FILE* f = OpenRegularFile(path);
    if (!f) {
        // A data folder packed small keeps its sounds as Ogg Vorbis.
        const std::string ogg = VorbisSibling(path);
        return !ogg.empty() && LoadVorbis(ogg.c_str(), kMaxSoundSeconds, out);
    }
    double seconds = 0;
    const bool tooLong = DeclaredSeconds(f, seconds) && seconds > kMaxSoundSeconds;
    fclose(f);
    if (tooLong) {
        fprintf(stderr, "torvel: %s lasts %.0f seconds, more than the %.0f a sound may last; not loaded\n", path,
                seconds, kMaxSoundSeconds);
        return false;
    }
    return LoadWav(path, out);
}
