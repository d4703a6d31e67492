// Input, clock and random numbers: the game's reads of the backend.
#include "kit/core/input_clock.h"

#include "kit/core/kit_state.h"
#include "kit/kit.h"

namespace {

// splitmix64: seeds the generator's state from any 64-bit seed.
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t NextRandom() {
    // xorshift64*: small, fast, and the same sequence on every machine.
    uint64_t& s = Kit().randomState;
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    return s * 0x2545F4914F6CDD1Dull;
}

}  // namespace

void KitSeedRandom(uint64_t seed) { Kit().randomState = SplitMix(seed) | 1; }

int IsKeyDown(int code) {
    KitState& k = Kit();
    if (k.keySource) return code >= 0 && code < kKeyCodeCount && k.keySource->held[code] ? 1 : 0;
    return k.started && k.backend->keyDown(code) ? 1 : 0;
}

double TakeWheelNotches(int reset) {
    (void)reset;
    KitState& k = Kit();
    if (k.keySource) {
        const double n = k.keySource->wheel;
        k.keySource->wheel = 0;
        return n;
    }
    return k.started ? k.backend->takeWheel() : 0.0;
}

int GetLocalDateTime(DateTime* out) {
    KitState& k = Kit();
    if (!out) return -1;
    *out = k.started ? k.backend->localTime() : DateTime{};
    return 0;
}

int64_t NowMicroseconds(int unused) {
    (void)unused;
    KitState& k = Kit();
    return k.started ? k.backend->nowMicros() - k.heldMicros : 0;
}

void SleepMicroseconds(int64_t us) {
    KitState& k = Kit();
    if (k.started && us > 0) k.backend->sleepMicros(us);
}

int RandomUpTo(int n) {
    if (n <= 0) return 0;
    // Rejection keeps every value of 0..n equally likely.
    const uint64_t range = uint64_t(n) + 1;
    const uint64_t limit = UINT64_MAX - UINT64_MAX % range;
    uint64_t r;
    do r = NextRandom();
    while (r >= limit);
    return int(r % range);
}

void KitSetKeySource(KitKeySource* source) { Kit().keySource = source; }

uint64_t KitRandomState() { return Kit().randomState; }
void KitSetRandomState(uint64_t state) { Kit().randomState = state; }
