// RIFF WAVE reader. The files come from outside the program, so every size
// is checked against the bytes really there before it is used.
#include <fcntl.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "kit/files/wav.h"

#include <string>

#include "kit/files/regular_file.h"
#include "kit/files/vorbis_sound.h"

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

void ConvertInto(const uint8_t* data, size_t frames, const WavFormat& fmt, int16_t* out) {
    const size_t count = frames * size_t(fmt.channels);
    for (size_t i = 0; i < count; ++i) {
        if (fmt.bits == 8)
            out[i] = int16_t((int(data[i]) - 128) * 256);  // 8-bit WAV is unsigned
        else
            out[i] = int16_t(Le16(data + 2 * i));
    }
}

void Convert(const uint8_t* data, size_t frames, const WavFormat& fmt, std::vector<int16_t>& out) {
    out.resize(frames * size_t(fmt.channels));
    ConvertInto(data, frames, fmt, out.data());
}

// Where a file's sound lies, found from its chunk headers alone.
struct WavLayout {
    WavFormat fmt;
    size_t dataAt = 0;
    size_t dataBytes = 0;
};

// Walks the chunks of a WAV of size bytes, read through readAt(offset,
// count, into), so that a file in memory and a file on disk are judged by
// the same rules. The RIFF size is often wrong in the wild; the chunks are
// checked against the real size instead.
template <typename ReadAt>
bool WalkWav(size_t size, ReadAt readAt, WavLayout& out) {
    uint8_t riff[kRiffHeader];
    if (size < kRiffHeader || !readAt(0, kRiffHeader, riff)) return false;
    if (memcmp(riff, "RIFF", 4) != 0 || memcmp(riff + 8, "WAVE", 4) != 0) return false;
    bool haveFormat = false;
    bool haveData = false;
    size_t at = kRiffHeader;
    while (size - at >= kChunkHeader) {
        uint8_t header[kChunkHeader];
        if (!readAt(at, kChunkHeader, header)) return false;
        const size_t chunk = Le32(header + 4);
        const size_t room = size - at - kChunkHeader;
        if (chunk > room) return false;  // truncated
        if (memcmp(header, "fmt ", 4) == 0) {
            uint8_t body[kFmtExtensibleBytes] = {};
            const size_t want = chunk < kFmtExtensibleBytes ? chunk : kFmtExtensibleBytes;
            if (haveFormat || !readAt(at + kChunkHeader, want, body) || !ReadFormat(body, chunk, out.fmt)) return false;
            haveFormat = true;
        } else if (memcmp(header, "data", 4) == 0) {
            if (haveData) return false;
            haveData = true;
            out.dataAt = at + kChunkHeader;
            out.dataBytes = chunk;
        }
        at += kChunkHeader + chunk;
        if (chunk % 2 == 1 && at < size) ++at;  // chunks are word aligned
    }
    return haveFormat && haveData && out.dataBytes / size_t(out.fmt.blockAlign) > 0;
}

// The layout of a file on disk, reading only its headers; its size in size.
bool WalkWavFile(FILE* f, size_t& size, WavLayout& layout) {
    if (fseek(f, 0, SEEK_END) != 0) return false;
    const long end = ftell(f);
    if (end <= 0 || size_t(end) > kMaxWavBytes) return false;
    size = size_t(end);
    return WalkWav(
        size,
        [f](size_t at, size_t count, uint8_t* into) {
            return fseek(f, long(at), SEEK_SET) == 0 && fread(into, 1, count, f) == count;
        },
        layout);
}

// The sound's samples, read from the data chunk only. 16-bit samples are
// already what the mixer keeps on a little-endian machine, so they are read
// in place rather than through a second buffer of the file's size.
bool ReadSamples(FILE* f, const WavLayout& layout, std::vector<int16_t>& samples) {
    const size_t frames = layout.dataBytes / size_t(layout.fmt.blockAlign);
    if (fseek(f, long(layout.dataAt), SEEK_SET) != 0) return false;
    if (layout.fmt.bits == 16 && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
        samples.resize(frames * size_t(layout.fmt.channels));
        return fread(samples.data(), sizeof(int16_t), samples.size(), f) == samples.size();
    }
    std::vector<uint8_t> bytes(frames * size_t(layout.fmt.blockAlign));
    if (fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) return false;
    Convert(bytes.data(), frames, layout.fmt, samples);
    return true;
}

}  // namespace

bool ParseWav(const uint8_t* bytes, size_t size, SoundData& out) {
    if (!bytes) return false;
    WavLayout layout;
    const bool ok = WalkWav(
        size,
        [bytes](size_t at, size_t count, uint8_t* into) {
            memcpy(into, bytes + at, count);
            return true;
        },
        layout);
    if (!ok) return false;
    SoundData result;
    Convert(bytes + layout.dataAt, layout.dataBytes / size_t(layout.fmt.blockAlign), layout.fmt, result.samples);
    result.channels = layout.fmt.channels;
    result.rate = layout.fmt.rate;
    out = std::move(result);
    return true;
}

bool LoadWav(const char* path, SoundData& out) {
    if (!path) return false;
    FILE* f = OpenRegularFile(path);
    if (!f) return false;
    size_t size = 0;
    WavLayout layout;
    SoundData result;
    const bool ok = WalkWavFile(f, size, layout) && ReadSamples(f, layout, result.samples);
    fclose(f);
    if (!ok) return false;
    result.channels = layout.fmt.channels;
    result.rate = layout.fmt.rate;
    out = std::move(result);
    return true;
}

namespace {

double SecondsOf(const WavLayout& layout) {
    return double(layout.dataBytes / size_t(layout.fmt.blockAlign)) / layout.fmt.rate;
}

// A game sound's layout and length, from its headers alone.
bool GameSoundLayout(const char* path, WavLayout& layout, double& seconds) {
    if (!path) return false;
    FILE* f = OpenRegularFile(path);
    if (!f) return false;
    size_t size = 0;
    const bool ok = WalkWavFile(f, size, layout);
    fclose(f);
    if (ok) seconds = SecondsOf(layout);
    return ok;
}

}  // namespace

namespace {

class WavFileStream : public SampleStream {
public:
    WavFileStream(FILE* f, const WavLayout& layout, const char* path) : f_(f), layout_(layout), path_(path) {
        // Reads come in blocks the mixer sizes; stdio's buffer would only
        // copy them once more.
        setvbuf(f_, nullptr, _IONBF, 0);
#ifdef POSIX_FADV_WILLNEED
        // The kernel reads the rest ahead into its cache, off our memory.
        posix_fadvise(fileno(f_), off_t(layout_.dataAt), off_t(layout_.dataBytes), POSIX_FADV_WILLNEED);
#endif
    }
    ~WavFileStream() override { fclose(f_); }
    int channels() const override { return layout_.fmt.channels; }
    int rate() const override { return layout_.fmt.rate; }
    uint32_t frames() const override { return uint32_t(layout_.dataBytes / size_t(layout_.fmt.blockAlign)); }
    bool read(uint32_t first, uint32_t count, int16_t* into) override {
        const size_t align = size_t(layout_.fmt.blockAlign);
        const size_t bytes = size_t(count) * align;
        bool ok = first < frames() && count <= frames() - first &&
                  fseek(f_, long(layout_.dataAt + size_t(first) * align), SEEK_SET) == 0;
        if (ok && layout_.fmt.bits == 16 && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
            ok = fread(into, 1, bytes, f_) == bytes;
        } else if (ok) {
            bytes_.resize(bytes);
            ok = fread(bytes_.data(), 1, bytes, f_) == bytes;
            if (ok) ConvertInto(bytes_.data(), count, layout_.fmt, into);
        }
        if (!ok && !said_) {
            said_ = true;
            fprintf(stderr, "torvel: %s could no longer be read; that sound goes silent where it is missing\n",
                    path_.c_str());
        }
        return ok;
    }

private:
    FILE* f_;
    WavLayout layout_;
    std::string path_;
    std::vector<uint8_t> bytes_;
    bool said_ = false;
};

}  // namespace

std::unique_ptr<SampleStream> OpenGameSoundStream(const char* path) {
    FILE* f = path ? OpenRegularFile(path) : nullptr;
    if (!f) return nullptr;
    size_t size = 0;
    WavLayout layout;
    if (!WalkWavFile(f, size, layout) || SecondsOf(layout) > kMaxSoundSeconds) {
        fclose(f);
        return nullptr;
    }
    return std::make_unique<WavFileStream>(f, layout, path);
}

bool CheckGameSound(const char* path, GameSoundShape* shape) {
    WavLayout layout;
    double seconds = 0;
    if (!GameSoundLayout(path, layout, seconds) || seconds > kMaxSoundSeconds) return false;
    if (shape) *shape = GameSoundShape{layout.fmt.channels, layout.fmt.rate};
    return true;
}

bool LoadGameSound(const char* path, SoundData& out) {
    if (!path) return false;
    if (FILE* f = OpenRegularFile(path)) {
        fclose(f);
    } else {
        // A data folder packed small keeps its sounds as Ogg Vorbis.
        const std::string ogg = VorbisSibling(path);
        return !ogg.empty() && LoadVorbis(ogg.c_str(), kMaxSoundSeconds, out);
    }
    WavLayout layout;
    double seconds = 0;
    if (!GameSoundLayout(path, layout, seconds)) return false;
    if (seconds > kMaxSoundSeconds) {
        fprintf(stderr, "torvel: %s lasts %.0f seconds, more than the %.0f a sound may last; not loaded\n", path,
                seconds, kMaxSoundSeconds);
        return false;
    }
    return LoadWav(path, out);
}
