// Counts the flashes of a picture sequence by the WCAG 2.3.1 definitions:
// a general flash is a pair of opposing changes of relative luminance of at
// least 0.1 where the darker state is below 0.8; a red flash a pair of
// opposing changes of (R - G - B) x 320 (linear channels, negative as 0) of
// more than 20 where the redder state is a saturated red (R / (R + G + B)
// at least 0.8). A change counts for the picture when at least a quarter
// of its area makes it together; more than three flashes in any second
// fail the guideline.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FlashCounts {
    long frames = 0;
    int general = 0;  // flashes in the whole sequence
    int red = 0;
    int maxGeneralPerSecond = 0;  // the most in any one second
    int maxRedPerSecond = 0;
    long secondsOver = 0;  // one-second windows (one per frame) with more than three of either kind
};

constexpr int kFlashesAllowedPerSecond = 3;

class FlashCounter {
public:
    // Pictures of width x height XRGB pixels shown at framesPerSecond; every
    // step-th pixel of every step-th row is looked at.
    FlashCounter(int width, int height, int framesPerSecond, int step = 2);
    void addFrame(const uint32_t* pixels);
    const FlashCounts& counts() const { return counts_; }

private:
    // A looked-at pixel's run of changes in one direction in one kind, and
    // whether the run has grown into a transition.
    struct Run {
        float previous = 0;
        float start = 0;       // the value where the run began
        float startShare = 0;  // the red share there (red kind only)
        float previousShare = 0;
        int8_t direction = 0;
        bool counted = false;
    };
    // The picture's transitions in one kind and the flashes they make.
    struct Kind {
        std::vector<Run> runs;
        long counted[2] = {};  // pixels whose run is a transition: down, up
        bool shown[2] = {};    // the picture's transition in that direction is on
        int lastDirection = 0;
        long transitions = 0;
        std::vector<long> flashFrames;  // the frame each flash completed in
        size_t windowStart = 0;
        int total = 0, maxPerSecond = 0;
    };
    void look(Kind& kind, Run& run, float value, float share, bool red);
    // Ends the frame for one kind; the flashes in the last second.
    int finishFrame(Kind& kind);

    int width_, height_, fps_, step_;
    long area_ = 0;
    FlashCounts counts_;
    Kind general_, red_;
    bool first_ = true;
};

// Plays the game headless from a keys file (as --headless --keys does, in
// the working folder, which must hold the game's data/) with every frame
// drawn, "Reduce flashing" on or off, and counts the flashes of its frames.
bool CountReplayFlashes(const std::string& keysFile, long frames, bool reduceFlashing, FlashCounts& out,
                        std::string& error);
