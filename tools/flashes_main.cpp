// torvel_flashes KEYS FRAMES: plays the keys file headless (in a folder
// holding the game's data/) twice, with "Reduce flashing" off and on, and
// prints the flashes of each by the WCAG 2.3.1 definitions.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/flashes.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: torvel_flashes KEYS FRAMES\n");
        return 2;
    }
    const long frames = std::atol(argv[2]);
    std::printf("%-16s %8s %8s %6s %12s %8s %6s\n", "reduce flashing", "frames", "general", "red", "most in 1 s",
                "(red)", "over");
    for (bool reduce : {false, true}) {
        FlashCounts c;
        std::string error;
        if (!CountReplayFlashes(argv[1], frames, reduce, c, error)) {
            std::fprintf(stderr, "torvel_flashes: %s\n", error.c_str());
            return 1;
        }
        std::printf("%-16s %8ld %8d %6d %12d %8d %6ld\n", reduce ? "on" : "off", c.frames, c.general, c.red,
                    c.maxGeneralPerSecond, c.maxRedPerSecond, c.secondsOver);
    }
    std::printf("over: one-second windows with more than %d flashes of either kind\n", kFlashesAllowedPerSecond);
    return 0;
}
