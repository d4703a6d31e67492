// torvel_loudness FILE.wav...: prints the loudness figures of each file,
// for instance of a replay mixed with `torvel --headless ... --audio-out`.
#include <cstdio>

#include "tools/loudness.h"

// Returns 2 for a missing argument, 1 if any file failed and 0 when all were measured.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE.wav...\n", argv[0]);
        return 2;
    }
    int failures = 0;
    for (int i = 1; i < argc; ++i) {
        LoudnessFigures f;
        // An unreadable file is reported and counted, but the remaining files are still measured.
        if (!MeasureWavLoudness(argv[i], f)) {
            std::fprintf(stderr, "torvel_loudness: cannot read %s\n", argv[i]);
            ++failures;
            continue;
        }
        std::printf("%s: %.1f s\n", argv[i], f.seconds);
        std::printf("  integrated loudness  %7.1f LUFS\n", f.integratedLufs);
        std::printf("  short-term maximum   %7.1f LUFS\n", f.shortTermMaxLufs);
        std::printf("  true peak            %7.1f dBTP\n", f.truePeakDbtp);
        std::printf("  sample peak          %7.1f dBFS\n", f.samplePeakDbfs);
        // The label prints the threshold constant itself, so it follows any change to it. The cast
        // matches %llu, as the type behind uint64_t differs between platforms.
        std::printf("  samples >= %.1f dBFS %7llu\n", kFullScaleDbfs, static_cast<unsigned long long>(f.samplesAtFullScale));
    }
    return failures == 0 ? 0 : 1;
}
