/*
 * Turns a replay into bytes and back, and refuses bytes that do not describe a run the game could
 * have made. EncodeReplay writes a header, the start state, the used pool entries, the key runs
 * and the wheel turns through Writer, and SealReplayBytes appends a SHA-256 digest. DecodeReplay
 * checks the header and digest first, then reads the fields through Reader in the same order,
 * testing values before they are used as counts or indexes. The two must change together, since
 * nothing in the file names its fields.
 */
#include "replay/replay_format.h"

#include <nettle/sha2.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/texts.h"

// The position in this table is the bit in a key run's mask, so it is part of the file format: up
// and left held together are bits 0 and 2, mask 5. Reordering entries would make existing replays
// press other keys.
const int kReplayKeys[kReplayKeyCount] = {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_RETURN, KEY_BACK, KEY_SPACE,
                                          KEY_R,  KEY_M,    KEY_B,    KEY_G,     KEY_W,      KEY_E};

// The flight's state goes into the file as it lies in memory, like the
// record file: a field added to the flight changes this size, and with it
// the format version.
static_assert(sizeof(FlightState) == 616, "the flight's state changed: raise kReplayFormatVersion");
static_assert(sizeof(LaserBall) == 32 && sizeof(TrailSegment) == 24, "the pools' entries changed");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "replay files are little-endian");

namespace {

// The magic lies at byte 0, the format version at 8 and the game version at 10, so the fields
// start at byte 26.
constexpr size_t kHeaderBytes = 8 + 2 + kReplayGameVersionBytes;

void Sha256(const uint8_t* bytes, size_t size, uint8_t out[kReplayDigestBytes]) {
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, size, bytes);
    sha256_digest(&ctx, kReplayDigestBytes, out);
}

class Writer {
public:
    explicit Writer(std::vector<uint8_t>& out) : out_(out) {}
    template <typename T>
    void put(const T& v) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
        out_.insert(out_.end(), p, p + sizeof v);
    }
    void bytes(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        out_.insert(out_.end(), b, b + n);
    }

private:
    std::vector<uint8_t>& out_;
};

// Reads fixed-size fields; once a read runs past the end, every later one
// fails too.
class Reader {
public:
    Reader(const uint8_t* p, size_t n) : p_(p), left_(n) {}
    template <typename T>
    bool get(T& v) {
        return bytes(&v, sizeof v);
    }
    // A failed read leaves its target untouched and sets left_ to 0, so a row of reads can run
    // unchecked and be judged by one call of ok() at the end.
    bool bytes(void* out, size_t n) {
        if (n > left_) {
            left_ = 0;
            ok_ = false;
            return false;
        }
        std::memcpy(out, p_, n);
        p_ += n;
        left_ -= n;
        return ok_;
    }
    bool ok() const { return ok_; }
    size_t left() const { return left_; }

private:
    const uint8_t* p_;
    size_t left_;
    bool ok_ = true;
};

bool ValidDate(const DateTime& d) {
    return d.year >= 1 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31 &&
           d.hour >= 0 && d.hour <= 23 && d.minute >= 0 && d.minute <= 59 && d.second >= 0 && d.second <= 60;
}

bool Flag(int32_t v) { return v == 0 || v == 1; }

// The bounds the game itself keeps: a level that indexes its tables, and
// the counters that size its drawing loops.
bool PlausibleFlight(const FlightState& f, int modeLine) {
    // The level first: the mode line is computed from it.
    if (!(f.level >= 0 && f.level <= kLevelCount)) return false;
    // The mode line byte is redundant and must agree with the state: a fixed level of 3 gives 1 +
    // 3 = 4, and any other byte is refused.
    if (!Flag(f.actionRoll) || !Flag(f.levelFixed) || ReplayModeLine(f) != modeLine) return false;
    if (f.countdownValue < 0 || f.countdownValue > 3 || f.countdownTicks < 0 || f.countdownTicks > 61) return false;
    if (f.speedLimitTicks < 0 || f.speedLimitTicks > 60 || f.levelBannerFrames < 0) return false;
    if (f.retireState < 0 || f.retireState > 2 || f.damage < 0) return false;
    // The end is inclusive because a level may equal kLevelCount, as the first test allows.
    for (int i = 0; i <= kLevelCount; ++i)
        if (!std::isfinite(f.fireRateByLevel[i]) || !std::isfinite(f.ballThrustByLevel[i])) return false;
    return true;
}

// Writes the number of used entries, then each one behind its index, so that gaps in the pool
// survive. Two laser balls at 2 and 5 take 2 + 2 * (2 + 32) = 70 bytes.
template <typename Entry, int Count>
void PutActive(Writer& w, const Entry (&pool)[Count]) {
    uint16_t active = 0;
    for (const Entry& e : pool)
        if (e.active) ++active;
    w.put(active);
    for (uint16_t i = 0; i < Count; ++i)
        if (pool[i].active) {
            w.put(i);
            w.put(pool[i]);
        }
}

// Rebuilds a pool from what PutActive wrote. False with error still empty means the bytes ran out;
// DecodeReplay then supplies the reason.
template <typename Entry, int Count>
bool GetActive(Reader& r, Entry (&pool)[Count], std::string& error, const char* what) {
    // The caller's Replay may hold an earlier run, and entries the file does not list must be
    // inactive.
    std::memset(pool, 0, sizeof pool);
    uint16_t active = 0;
    if (!r.get(active)) return false;
    if (active > Count) {
        error = std::string("more ") + what + " than the game has";
        return false;
    }
    int next = 0;  // in the order of the pool, as written
    for (uint16_t n = 0; n < active; ++n) {
        uint16_t i = 0;
        Entry e;
        if (!r.get(i) || !r.get(e)) return false;
        // Indexes must rise: after entry 5 next is 6, so a second 5 or a later 3 is refused and no
        // entry is written twice.
        if (i >= Count || i < next || e.active != 1) {
            error = std::string("a damaged list of ") + what;
            return false;
        }
        pool[i] = e;
        next = i + 1;
    }
    return true;
}

}  // namespace

const char* ReplayGameVersion() {
    // The English caption ends with the version: "TORVEL version 1.00".
    static const char* version = [] {
        const char* space = std::strrchr(kCaptionText[1], ' ');
        return space ? space + 1 : kCaptionText[1];
    }();
    return version;
}

// A fixed level decides before actionRoll is looked at. The range test comes before Trunc, so a
// level outside the tables gives kNoModeLine and not a number that could pass for a mode.
int ReplayModeLine(const FlightState& f) {
    if (f.levelFixed == 1) return f.level >= 0 && f.level <= kLevelCount ? 1 + Trunc(f.level) : kNoModeLine;
    return f.actionRoll == 1 ? 1 : 0;
}

// Slot 23 is 23 / 20 = 1 and 23 % 20 = 3: "DIF Lv.3" with the second MD of the table. The
// remainder by kMdCount keeps a slot that is too large inside MDs.
std::string SlotName(int slot, const int32_t* MDs) {
    // The inverse of RecordSlotFor: 20 per MD, then RollPlay 0, DIF 1..10,
    // ActionRoll 15.
    const int md = MDs[(slot / 20) % kMdCount];
    const int mode = slot % 20;
    char name[64];
    if (mode == 0)
        std::snprintf(name, sizeof name, "RollPlay MD:%d", md);
    else if (mode == 15)
        std::snprintf(name, sizeof name, "ActionRoll MD:%d", md);
    else
        std::snprintf(name, sizeof name, "DIF Lv.%d MD:%d", mode, md);
    return name;
}

std::vector<uint8_t> EncodeReplay(const Replay& replay) {
    std::vector<uint8_t> out;
    out.reserve(1024 + replay.keys.size() * 6 + replay.wheel.size() * 12);
    Writer w(out);
    const ReplayStart& s = replay.start;
    w.bytes(kReplayMagic, sizeof kReplayMagic);
    w.put(kReplayFormatVersion);
    char version[kReplayGameVersionBytes] = {};
    // Copying at most 15 characters into a zeroed array leaves the rest zero. DecodeReplay builds
    // its own version the same way and compares all 16 bytes, so the padding has to be fixed.
    std::strncpy(version, replay.gameVersion.c_str(), sizeof version - 1);
    w.bytes(version, sizeof version);

    w.put(uint8_t(ReplayModeLine(s.flight)));
    w.put(uint8_t(s.mdIndex));
    w.put(uint8_t(replay.slot));
    w.put(uint8_t(replay.end));
    w.put(replay.frames);
    w.put(replay.distance);
    w.put(s.randomState);
    w.put(s.date);
    w.put(s.slotBest);
    w.put(s.slotPlays);
    w.put(s.screenshotFlash);
    w.put(s.flight);
    PutActive(w, s.balls);
    PutActive(w, s.trails);
    w.put(uint32_t(replay.keys.size()));
    // The fields go in one by one, since the whole struct would bring its padding along; the
    // reader counts on 4 + 2 = 6 bytes for each run.
    for (const ReplayKeyRun& k : replay.keys) {
        w.put(k.frames);
        w.put(k.held);
    }
    w.put(uint32_t(replay.wheel.size()));
    for (const ReplayWheelTurn& t : replay.wheel) {
        w.put(t.frame);
        w.put(t.notches);
    }
    return SealReplayBytes(out.data(), out.size());
}

// The digest covers the whole body from the magic on, so a body of 100 bytes becomes a file of
// 132.
std::vector<uint8_t> SealReplayBytes(const uint8_t* body, size_t size) {
    std::vector<uint8_t> out(body, body + size);
    out.resize(size + kReplayDigestBytes);
    Sha256(body, size, out.data() + size);
    return out;
}

bool DecodeReplay(const uint8_t* bytes, size_t size, Replay& out, std::string& error) {
    // GetActive reports a short file by leaving error empty, so text left from an earlier call
    // would be taken for its reason.
    error.clear();
    if (size == 0) {
        error = "the file is empty";
        return false;
    }
    if (size < sizeof kReplayMagic || std::memcmp(bytes, kReplayMagic, sizeof kReplayMagic) != 0) {
        error = "not a replay file";
        return false;
    }
    if (size < kHeaderBytes + kReplayDigestBytes) {
        error = "the file is cut short";
        return false;
    }
    uint16_t format = 0;
    std::memcpy(&format, bytes + 8, sizeof format);
    // Tested before the digest, because another format may lay out everything after this field
    // differently.
    if (format != kReplayFormatVersion) {
        error = "replay format version " + std::to_string(format) + "; this game reads version " +
                std::to_string(kReplayFormatVersion);
        return false;
    }
    uint8_t digest[kReplayDigestBytes];
    const size_t body = size - kReplayDigestBytes;
    Sha256(bytes, body, digest);
    // A match shows only that the bytes are as they were sealed. SealReplayBytes seals any body,
    // so the checks of the values below are still needed.
    if (std::memcmp(digest, bytes + body, kReplayDigestBytes) != 0) {
        error = "the file is damaged or cut short: its digest does not match its contents";
        return false;
    }
    // One byte longer than the field, so the text ends in a zero even when all 16 bytes are
    // filled.
    char version[kReplayGameVersionBytes + 1] = {};
    std::memcpy(version, bytes + 10, kReplayGameVersionBytes);
    char ours[kReplayGameVersionBytes] = {};
    std::strncpy(ours, ReplayGameVersion(), sizeof ours - 1);
    if (std::memcmp(version, ours, sizeof ours) != 0) {
        error = std::string("made by game version ") + version + "; this is version " + ReplayGameVersion() +
                ", which may play it differently";
        return false;
    }

    Reader r(bytes + kHeaderBytes, body - kHeaderBytes);
    Replay& p = out;
    ReplayStart& s = p.start;
    p.gameVersion = version;
    uint8_t modeLine = 0, md = 0, slot = 0, end = 0;
    r.get(modeLine), r.get(md), r.get(slot), r.get(end);
    r.get(p.frames), r.get(p.distance), r.get(s.randomState), r.get(s.date), r.get(s.slotBest);
    r.get(s.slotPlays), r.get(s.screenshotFlash), r.get(s.flight);
    if (!r.ok()) {
        error = "the file is cut short";
        return false;
    }
    s.mdIndex = md;
    p.slot = slot;
    // The order matters: md and the flight are known to be in range before RecordSlotFor computes
    // a slot from them, and the stored slot must equal that result.
    if (modeLine >= kModeLineCount || md >= kMdCount || end < ReplayCrashed || end > ReplayRetired ||
        !PlausibleFlight(s.flight, modeLine) ||
        slot != RecordSlotFor(md, s.flight.actionRoll, s.flight.levelFixed, s.flight.level)) {
        error = "its mode, MD or start state is not one the game can have";
        return false;
    }
    p.end = ReplayEnd(end);
    if (p.frames == 0 || p.frames > kMaxReplayFrames) {
        error = "its frame count " + std::to_string(p.frames) + " is outside 1.." + std::to_string(kMaxReplayFrames);
        return false;
    }
    // slotPlays is the count before the run, and the run's first frame adds one to it, so
    // INT32_MAX would overflow.
    if (!std::isfinite(p.distance) || p.distance < 0 || !std::isfinite(s.slotBest) || s.slotPlays < 0 ||
        s.slotPlays == INT32_MAX || !ValidDate(s.date)) {
        error = "its distance, records or date are not ones the game can have";
        return false;
    }
    if (!GetActive(r, s.balls, error, "laser balls") || !GetActive(r, s.trails, error, "trail segments")) {
        if (error.empty()) error = "the file is cut short";
        return false;
    }

    uint32_t runs = 0;
    r.get(runs);
    // Each run takes six bytes: a count beyond what is left is a lie.
    if (!r.ok() || runs > r.left() / 6) {
        error = "the file is cut short";
        return false;
    }
    // The count is bounded by now: 600 bytes left admit at most 100 runs, so a false count cannot
    // ask for gigabytes.
    p.keys.resize(runs);
    // In 32 bits, runs of 4294967295 and 11 frames would wrap to 10 and could match a frame count
    // of 10.
    uint64_t total = 0;
    for (ReplayKeyRun& k : p.keys) {
        r.get(k.frames), r.get(k.held);
        total += k.frames;
        // The shift leaves bits 13 to 15, which stand for no key in kReplayKeys.
        if (k.frames == 0 || k.held >> kReplayKeyCount) {
            error = "a damaged run of keys";
            return false;
        }
    }
    if (total != p.frames) {
        error = "its keys cover " + std::to_string(total) + " frames, not " + std::to_string(p.frames);
        return false;
    }
    uint32_t turns = 0;
    r.get(turns);
    // Each turn takes 4 + 8 = 12 bytes, so this bounds the resize as it does for the key runs.
    if (!r.ok() || turns > r.left() / 12) {
        error = "the file is cut short";
        return false;
    }
    p.wheel.resize(turns);
    for (ReplayWheelTurn& t : p.wheel) {
        r.get(t.frame), r.get(t.notches);
        if (t.frame < 1 || t.frame > p.frames || !std::isfinite(t.notches)) {
            error = "a damaged wheel turn";
            return false;
        }
    }
    // The body must be used up exactly; a correct digest does not rule out extra bytes that were
    // sealed with it.
    if (!r.ok() || r.left() != 0) {
        error = r.ok() ? "the file has bytes after its end" : "the file is cut short";
        return false;
    }
    return true;
}
