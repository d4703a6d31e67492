// Replay files on disk: read whole and checked, and kept one per record
// slot in the home folder's replays/ folder, replaced whole or not at all
// with the replay they replace kept beside them as .prev.
#pragma once

#include <string>

#include "replay/replay_format.h"

constexpr const char* kReplayFolder = "replays";
constexpr const char* kReplayExtension = ".torvel-replay";
constexpr const char* kPreviousSuffix = ".prev";
// No replay the game writes comes near this; a bigger file is refused
// before it is read.
constexpr long long kMaxReplayFileBytes = 64ll << 20;

// "replays/DIF-Lv3-MD10.torvel-replay": the slot's best run.
std::string ReplayPathForSlot(int slot, const int32_t* MDs);
// False with "PATH: reason" in error.
bool ReadReplayFile(const char* path, Replay& out, std::string& error);
// Writes the replay to path, the file there before going to path.prev;
// makes the folder when missing. False with the reason in error.
bool KeepReplayFile(const std::string& path, const Replay& replay, std::string& error);
