// Decoded by stb_vorbis (Debian's libstb-dev), compiled here: its header
// holds the decoder itself.
#include "kit/files/vorbis_sound.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <stb/stb_vorbis.h>

// The length test comes first, since n - 4 would wrap for a shorter name. The match is
// case-sensitive: "step.wav" gives "step.ogg", "step.WAV" gives "".
std::string VorbisSibling(const char* wavPath) {
    const size_t n = std::strlen(wavPath);
    if (n < 4 || std::strcmp(wavPath + n - 4, ".wav") != 0) return "";
    return std::string(wavPath, n - 4) + ".ogg";
}

bool LoadVorbis(const char* path, double maxSeconds, SoundData& out) {
    int error = 0;
    stb_vorbis* v = stb_vorbis_open_filename(path, &error, nullptr);
    if (!v) return false;
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    const unsigned frames = stb_vorbis_stream_length_in_samples(v);
    // Checked before the samples are allocated. Frames count once per channel pair, so 60 seconds
    // at 44100 Hz allows 2646000 frames, mono or stereo alike.
    if (info.channels < 1 || info.channels > 2 || info.sample_rate == 0 ||
        frames > maxSeconds * double(info.sample_rate)) {
        std::fprintf(stderr, "torvel: %s is not a mono or stereo sound of at most %.0f seconds; not loaded\n", path,
                     maxSeconds);
        stb_vorbis_close(v);
        return false;
    }
    SoundData data;
    data.channels = info.channels;
    data.rate = int(info.sample_rate);
    data.samples.resize(size_t(frames) * size_t(info.channels));
    // Takes the buffer's size in shorts but returns frames per channel, so the count is multiplied
    // by the channels again below, trimming the buffer to what was really decoded.
    const int got = stb_vorbis_get_samples_short_interleaved(v, info.channels, data.samples.data(),
                                                             int(data.samples.size()));
    stb_vorbis_close(v);
    if (got <= 0) return false;
    data.samples.resize(size_t(got) * size_t(info.channels));
    out = std::move(data);
    return true;
}
