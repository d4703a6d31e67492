// Fuzzes the replay reader: any bytes as a replay file, and the same bytes
// sealed with their digest, so the fields behind it are reached too.
// Whatever it accepts must write back to the very same bytes.
#include <cstring>
#include <string>

#include "replay/replay_format.h"

namespace {

void Read(const uint8_t* data, size_t size) {
    static Replay replay;
    std::string error;
    if (!DecodeReplay(data, size, replay, error)) {
        if (error.empty()) __builtin_trap();
        return;
    }
    const std::vector<uint8_t> again = EncodeReplay(replay);
    if (again.size() != size || std::memcmp(again.data(), data, size) != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Read(data, size);
    // The digest is no lock: anyone can seal any body, so the reader must
    // stand any body.
    const std::vector<uint8_t> sealed = SealReplayBytes(data, size);
    Read(sealed.data(), sealed.size());
    return 0;
}
