// A replay: one flight run as its start state and the game keys held in
// each of its frames, with the distance it reached. The game is exact to
// the frame, so these replay the run bit for bit. This file is the format
// in memory and as bytes (README, "Replays of best runs").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/game.h"

constexpr char kReplayMagic[8] = {'T', 'O', 'R', 'V', 'E', 'L', 'R', 'P'};
constexpr uint16_t kReplayFormatVersion = 1;
constexpr size_t kReplayGameVersionBytes = 16;
constexpr size_t kReplayDigestBytes = 32;  // SHA-256
// Longer runs than this (about 46 hours) are refused, not played.
constexpr uint32_t kMaxReplayFrames = 10000000;

// The game keys a replay holds, one bit each in a key run's mask, in this
// order. The screenshot keys are the shell's and are never replayed.
constexpr int kReplayKeyCount = 13;
extern const int kReplayKeys[kReplayKeyCount];

// How the run ended in its last frame.
enum ReplayEnd : uint8_t {
    ReplayCrashed = 1,  // came to rest: its distance went into the records
    ReplayRetired = 2,  // retired: 0 m went into the records
};

// Everything the run's first frame starts from: the flight's state, the
// pools, the slot's records before the run, the random numbers and the date.
struct ReplayStart {
    FlightState flight;
    LaserBall balls[kLaserBallCount];
    TrailSegment trails[kTrailSegmentCount];
    int32_t mdIndex;
    double slotBest;
    int32_t slotPlays;
    double screenshotFlash;
    uint64_t randomState;
    DateTime date;
};

// Frames in a row with the same keys held.
struct ReplayKeyRun {
    uint32_t frames;
    uint16_t held;  // bit i: kReplayKeys[i]
};

struct ReplayWheelTurn {
    uint32_t frame;  // 1 is the run's first frame
    double notches;
};

struct Replay {
    std::string gameVersion;
    int slot = 0;
    ReplayEnd end = ReplayCrashed;
    uint32_t frames = 0;
    double distance = 0;
    ReplayStart start{};
    std::vector<ReplayKeyRun> keys;
    std::vector<ReplayWheelTurn> wheel;
};

// This game's version, as its caption names it.
const char* ReplayGameVersion();
// The mode line of a flight (0 RollPlay, 1 ActionRoll, 2..11 DIF Lv.1..10;
// kNoModeLine for a fixed level beyond the game's, which no reader accepts).
constexpr int kNoModeLine = 255;
int ReplayModeLine(const FlightState& f);
// A record slot by its mode and MD ("DIF Lv.3 MD:10"), the MDs being the
// mode select's table.
std::string SlotName(int slot, const int32_t* MDs);

// The file's bytes, digest included.
std::vector<uint8_t> EncodeReplay(const Replay& replay);
// A file's body with its digest appended: for building files byte by byte
// (the fuzzing of the reader), as the writer seals what it writes.
std::vector<uint8_t> SealReplayBytes(const uint8_t* body, size_t size);
// False with a one-line reason for bytes that are not a whole, undamaged
// replay of this game's version that this game could have made.
bool DecodeReplay(const uint8_t* bytes, size_t size, Replay& out, std::string& error);
