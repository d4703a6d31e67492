// The frame loop: present, messages, clear, top-of-frame update, one
// screen chosen by Scene, then the screenshot step.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "kit/kit.h"
#include "kit/trace.h"
#include "records/save_report.h"
#include "game/frames.h"
#include "records/record_keeping.h"
#include "shell/shell.h"

bool RunFrame(Game& g) {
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
        default: break;
    }
    ScreenshotStep(g);
    if (g.shell.Scene != sceneBefore) KitTrace(TRACE_SCENE, "%d", g.shell.Scene);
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
            if (g.records.screenshotCount < 2147483647) g.records.screenshotCount += 1;
            snprintf(s.screenshotFileName, sizeof s.screenshotFileName, "%s/Torvelプレイ画面_%d.bmp",
                     kScreenshotFolder, g.records.screenshotCount);
            // The folder is made on demand, so the flash never reports a
            // picture that was not written.
            mkdir(kScreenshotFolder, 0755);
            const bool saved =
                SaveDrawScreen(0, 0, kScreenWidth, kScreenHeight, s.screenshotFileName, kSaveBmp, 80, 1, -1) == 0;
            ReportSave(SAVE_SCREENSHOT, saved, errno, s.screenshotFileName);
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
    s.screenshotFlash *= 0.9;
    SetBlendMode(BLEND_ADD, Trunc(s.screenshotFlash));
    DrawRect(0, 0, kScreenWidth, kScreenHeight, MakeColor(255, 255, 255), 1);
}
