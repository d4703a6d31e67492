// Run start: the fade-in, the play count of the record slot, and the
// 3-2-1-GO countdown that gates forward motion, firing and retiring.
#include "flight/steps.h"

namespace {

// The countdown begins after the run-start banner has had its time.
constexpr double kCountdownStartFrame = 120;
constexpr int32_t kTicksPerCountdownStep = 60;
constexpr int32_t kCountdownFrom = 3;
// The banner rises strictly between these frames and decays in all others.
constexpr double kBannerRiseAfter = 10;
constexpr double kBannerRiseBefore = 110;

}  // namespace

void SceneFadeStep(Game& g) { g.flight.sceneFade = (g.flight.sceneFade + kOneNinth) * 0.9; }

void PlayCountStep(Game& g) {
    FlightState& f = g.flight;
    if (f.playCounted != 0) return;
    // Counted in memory only; the next save of the record file takes it along.
    CountPlay(g.records, CurrentSlot(g));
    f.playCounted = 1;
}

void CountdownStep(Game& g) {
    FlightState& f = g.flight;
    const Assets& a = g.assets;
    f.frameCount += 1;

    // The beep for 3: once, as countdownTicks is 1 from this frame on.
    if (f.countdownTicks == 0 && f.countdownValue == kCountdownFrom && f.frameCount > kCountdownStartFrame)
        PlaySound(a.se321, PLAY_ONCE, 1);

    // Only a run entered from the mode select has a frame 1; a restart
    // begins at 121 and keeps the engine loop already running.
    if (f.frameCount == 1) {
        PlaySound(a.seFlight2, PLAY_LOOP, 1);
        PlaySound(a.seGmstmodeindf, PLAY_ONCE, 1);
    }

    if (kBannerRiseAfter < f.frameCount && f.frameCount < kBannerRiseBefore) f.bannerFade += kOneNinth;
    f.bannerFade *= 0.9;

    if (f.countdownValue >= 1 && f.frameCount > kCountdownStartFrame) {
        f.countdownTicks += 1;
        f.countdownFade = (f.countdownFade + kOneNinth) * 0.9;
    }

    if (f.countdownTicks > kTicksPerCountdownStep) {
        f.countdownTicks = 0;
        if (f.countdownValue >= 1) {
            f.countdownValue -= 1;
            if (f.countdownValue == 0) {
                PlaySound(a.seGo, PLAY_ONCE, 1);
                PlaySound(a.seCheck, PLAY_ONCE, 1);
            } else {
                PlaySound(a.se321, PLAY_ONCE, 1);
            }
        }
    }
}
