// The frame loop: present, messages, clear, top-of-frame update, one
// screen chosen by Scene, then the screenshot step.
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "kit/core/held_frame.h"
#include "kit/kit.h"
#include "kit/trace.h"
#include "records/save_report.h"
#include "game/frames.h"
#include "records/record_keeping.h"
#include "shell/end_signals.h"
#include "shell/shell.h"
#include "replay/best_run_keeper.h"
#include "replay/replay_watch.h"

namespace {

// Names taken by someone else while a screenshot is saved are skipped this
// many times before the screenshot counts as failed.
constexpr int kScreenshotNameTries = 8;

void NameScreenshot(ShellState& s, long long number) {
    snprintf(s.screenshotFileName, sizeof s.screenshotFileName, "%s/Torvelプレイ画面_%lld.bmp", kScreenshotFolder,
             number);
}

// The first number from number on whose BMP and PNG names are both free, so
// that no picture is ever replaced: not after old records are restored, nor
// after a kill between a picture and the records' save.
long long FreeScreenshotNumber(long long number) {
    char bmp[PATH_MAX];
    char png[PATH_MAX];
    for (;; ++number) {
        snprintf(bmp, sizeof bmp, "%s/Torvelプレイ画面_%lld.bmp", kScreenshotFolder, number);
        snprintf(png, sizeof png, "%s/Torvelプレイ画面_%lld.png", kScreenshotFolder, number);
        struct stat st;
        const bool bmpTaken = lstat(bmp, &st) == 0;
        // A folder that cannot be looked into: the save says why.
        if (!bmpTaken && errno != ENOENT) return number;
        if (!bmpTaken && lstat(png, &st) != 0) return number;
    }
}

}  // namespace

bool RunFrame(Game& g) {
    if (EndSignalled()) return false;
    if (PresentFrame() != 0) return false;
    if (PumpMessages() != 0) return false;
    if (ClearBackBuffer() != 0) return false;

    TopOfFrameUpdate(g);

    const int32_t sceneBefore = g.shell.Scene;
    switch (g.shell.Scene) {
        case SceneTitle: TitleFrame(g); break;
        case SceneDistanceGraph: DistanceGraphFrame(g); break;
        case SceneModeSelect: ModeSelectFrame(g); break;
        case SceneFlight: FlightFrame(g); break;
        case SceneReplay: ReplayWatchFrame(g); break;
        default: break;
    }
    ScreenshotStep(g);
    KeepBestRuns(g, sceneBefore);
    // Until a run's records are saved, quitting would lose it: the window asks.
    KitSetRunAtStake(g.shell.Scene == SceneFlight && g.flight.recordsSaved == 0);
    if (g.shell.Scene != sceneBefore) {
        KitTrace(TRACE_SCENE, "%d", g.shell.Scene);
        TakeUpNewerRecords(g.records);
    }
    return true;
}

void FrameLoop(Game& g) {
    while (RunFrame(g)) {
    }
}

void ScreenshotStep(Game& g) {
    ShellState& s = g.shell;
    if (IsKeyDown(KEY_LCONTROL) || IsKeyDown(KEY_RCONTROL)) {
        if (s.screenshotKeyHeld == 0) {
            const int32_t countBefore = g.records.screenshotCount;
            // The folder is made on demand, so the flash never reports a
            // picture that was not written.
            mkdir(kScreenshotFolder, 0755);
            bool saved = false;
            int error = 0;
            long long number = countBefore < 2147483647 ? (long long)countBefore + 1 : countBefore;
            if (number <= s.lastScreenshotNumber) number = s.lastScreenshotNumber + 1;
            for (int tries = 0; tries < kScreenshotNameTries && !saved; ++tries, ++number) {
                number = FreeScreenshotNumber(number);
                NameScreenshot(s, number);
                saved = SaveDrawScreen(0, 0, kScreenWidth, kScreenHeight, s.screenshotFileName, kSaveBmp, 80, 1,
                                       -1) == 0;
                error = errno;
                // Taken between the look and the save: the next free one.
                if (!saved && error != EEXIST) break;
            }
            if (saved) s.lastScreenshotNumber = --number;
            // The counter follows the number used, up to the largest it holds.
            g.records.screenshotCount = int32_t(number < 2147483647 ? number : 2147483647);
            ReportSave(SAVE_SCREENSHOT, saved, error, s.screenshotFileName);
            s.screenshotKeyHeld = 1;
            // A picture that was not written neither flashes nor keeps its number.
            if (saved)
                s.screenshotFlash = 255;
            else
                g.records.screenshotCount = countBefore;
            SaveRecords(g.records, g.shell.recordFileName);
        }
    } else {
        s.screenshotKeyHeld = 0;
    }
    ReportLateScreenshotFailures();
    ScreenshotFlashStep(s);
}
