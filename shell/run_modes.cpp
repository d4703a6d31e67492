/*
 * Carries one start of the game through to its exit code; the run functions differ in backend,
 * settings and the files they write. Each puts its backend and settings in place before StartUp,
 * asks Started whether that worked, plays frames and then calls KitEnd. The window, headless and
 * recording runs first claim the record file, while replay and verify leave it alone and share
 * g_replayFile, which ReadReplayArgument must fill before the other replay helpers use it. A
 * backend that is local to a run function is detached with KitUseBackend(nullptr) before that
 * function returns.
 */
#include "shell/run_modes.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "kit/sound/audio_capture.h"
#include "shell/window_backend.h"
#include "kit/core/kit_core.h"
#include "kit/backends/key_script.h"
#include "kit/backends/recording_backend.h"
#include "kit/trace.h"
#include "kit/backends/virtual_backend.h"
#include "shell/end_signals.h"
#include "shell/kept_place.h"
#include "shell/kept_settings.h"
#include "shell/running_game.h"
#include "shell/start_refusal.h"
#include "kit/core/held_frame.h"
#include "records/record_keeping.h"
#include "shell/shell.h"
#include "flight/steps.h"
#include "replay/replay_file.h"
#include "replay/replay_player.h"
#include "replay/replay_watch.h"

namespace {

// A busy flight traces thousands of lines per frame: write them in big blocks.
constexpr size_t kTraceBufferSize = 1 << 20;

// The context is the FILE that was passed to KitSetTrace. Write errors are not checked per line:
// they stay in the stream's error flag until CloseTrace looks at it.
void WriteTraceLine(void* context, const char* line) {
    FILE* out = static_cast<FILE*>(context);
    std::fputs(line, out);
    std::fputc('\n', out);
}

// Takes the records, or tells why not.
bool Claimed() {
    static char refusal[kRecordRefusalBytes];
    if (ClaimRecordFile(kRecordFileName, refusal, sizeof refusal)) return true;
    TellRefusal(refusal);
    return false;
}

// An empty text from KitStartError means the start succeeded.
bool Started() {
    if (KitStartError()[0] == 0) return true;
    std::fprintf(stderr, "torvel: %s\n", KitStartError());
    return false;
}

// Opens the trace output; false (with the message printed) when it cannot.
bool OpenTrace(const std::string& name, FILE*& out) {
    // The name - sends the trace to standard output, which CloseTrace then flushes but leaves
    // open.
    out = name == "-" ? stdout : std::fopen(name.c_str(), "wb");
    if (!out) {
        std::fprintf(stderr, "torvel: cannot write the trace %s: %s\n", name.c_str(), std::strerror(errno));
        return false;
    }
    // setvbuf must come before the first output on the stream. The null pointer lets the library
    // allocate the buffer of 1 << 20 = 1048576 bytes itself.
    std::setvbuf(out, nullptr, _IOFBF, kTraceBufferSize);
    return true;
}

bool CloseTrace(FILE* out) {
    // The flush forces out the last buffered block, so a full disk shows up here, and ferror
    // recalls failures of earlier writes.
    bool ok = std::fflush(out) == 0 && std::ferror(out) == 0;
    // fclose stands before ok in the condition so that the file is closed even when a write has
    // already failed.
    if (out != stdout) ok = std::fclose(out) == 0 && ok;
    return ok;
}

}  // namespace

int RunWindow(Game& g, const CommandLine& cl) {
    // A second start in the same folder: the running game comes forward.
    if (AskRunningGameForward()) return 0;
    if (!Claimed()) return kExitCannotStart;
    // Created after the claim, so a start that was refused the records does not answer for this
    // folder. It lives until the function returns and so still answers while FinishRecords runs.
    RunningGameListener listener(AskWindowForward);
    CatchEndSignals();
    KitOnEndAsked(EndSignalled);
    UseKeptSettings(cl);
    KitMakeBackendWith(KitMakeWindowBackend);
    StartUp(g);
    if (!Started()) {
        KitEnd();
        return kExitCannotStart;
    }
    TellKeptSettingsNote();
    AllowReplayWatching(true);
    RestoreGamePlace(g);
    while (RunFrame(g)) KeepGamePlace(g);
    // With leaving set, a player who quits from the mode select itself has the place kept too.
    KeepGamePlace(g, true);
    AllowReplayWatching(false);
    KitEnd();
    return FinishRecords(g.records) ? 0 : kExitRecordsNotSaved;
}

int RunHeadless(Game& g, const CommandLine& cl) {
    KeyScript script;
    std::string error;
    // Read before the records are claimed, so a bad keys file ends the run without touching them.
    // With no keys file the script stays empty.
    if (!cl.keysFile.empty() && !ReadKeyScript(cl.keysFile.c_str(), script, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return kExitBadArguments;
    }
    if (!Claimed()) return kExitCannotStart;
    CatchEndSignals();
    FILE* trace = nullptr;
    if (!cl.traceFile.empty() && !OpenTrace(cl.traceFile, trace)) return kExitBadArguments;
    // options.audio points at this object, so it is declared ahead of the backend and destroyed
    // after it.
    AudioCapture audio;
    if (!cl.audioFile.empty() && !audio.open(cl.audioFile, error)) {
        std::fprintf(stderr, "torvel: %s\n", error.c_str());
        if (trace) CloseTrace(trace);
        return kExitBadArguments;
    }

    VirtualBackend::Options options;
    options.seed = cl.seed;
    options.start = cl.now;
    options.drawPixels = true;
    options.onlySavedPictures = true;  // same trace and files, a fraction of the work
    options.frameLimit = cl.frames;
    if (!cl.audioFile.empty()) options.audio = &audio;
    VirtualBackend backend(options);
    backend.addScript(script);
    KitUseBackend(&backend);
    // Connected before StartUp so that lines traced during the start are written too.
    if (trace) KitSetTrace(WriteTraceLine, trace, cl.traceMask);
    UseHeadlessSettings(cl);

    StartUp(g);
    const bool started = Started();
    if (started) FrameLoop(g);

    // Detached before CloseTrace, or a later trace line would be written to a closed file.
    KitSetTrace(nullptr, nullptr, 0);
    KitEnd();
    KitUseBackend(nullptr);
    if (trace && !CloseTrace(trace)) {
        std::fprintf(stderr, "torvel: writing the trace %s failed\n", cl.traceFile.c_str());
        return kExitCannotStart;
    }
    if (!cl.audioFile.empty() && !audio.close()) {
        std::fprintf(stderr, "torvel: writing the audio %s failed\n", cl.audioFile.c_str());
        return kExitCannotStart;
    }
    // A failed start is reported only now, after the trace and audio files have been closed
    // properly.
    return started ? 0 : kExitCannotStart;
}

int RunRecording(Game& g, const CommandLine& cl) {
    if (!Claimed()) return kExitCannotStart;
    RunningGameListener listener(AskWindowForward);
    CatchEndSignals();
    // Checked before playing, so a long session is not lost to a bad path.
    const char* path = cl.recordFile.c_str();
    // Remembered because the probe below creates a missing file; if the start then fails, only a
    // file that was not there before is removed.
    const bool existed = access(path, F_OK) == 0;
    // Append mode tests for write access without emptying an existing recording, whose content
    // lasts until the "w" open after the session.
    FILE* probe = std::fopen(path, "a");
    if (!probe) {
        std::fprintf(stderr, "torvel: cannot write %s: %s\n", path, std::strerror(errno));
        return kExitBadArguments;
    }
    std::fclose(probe);
    KitOnEndAsked(EndSignalled);

    // The recorder gets a plain pointer while this unique_ptr keeps ownership; declared first, the
    // window outlives the recorder.
    std::unique_ptr<KitBackend> window(KitMakeWindowBackend());
    RecordingBackend::Options options;
    options.hasSeed = cl.hasSeed;
    options.seed = cl.seed;
    options.hasStart = cl.hasNow;
    options.start = cl.now;
    RecordingBackend recorder(window.get(), options);
    KitUseBackend(&recorder);
    UseKeptSettings(cl);

    StartUp(g);
    if (!Started()) {
        KitEnd();
        KitUseBackend(nullptr);
        if (!existed) std::remove(path);
        return kExitCannotStart;
    }
    TellKeptSettingsNote();
    FrameLoop(g);
    KitEnd();
    KitUseBackend(nullptr);
    // The records are finished before the keys file is written, so a failure there does not cost
    // the player the records.
    const bool saved = FinishRecords(g.records);

    FILE* out = std::fopen(path, "w");
    // Seed and start come from the recorder rather than cl, since the command line may have given
    // neither.
    bool ok = out && WriteKeyScript(out, recorder.script(), recorder.seed(), recorder.start(), recorder.frames());
    if (out) ok = std::fclose(out) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "torvel: cannot write %s: %s\n", path, std::strerror(errno));
        return kExitCannotStart;
    }
    return saved ? 0 : kExitRecordsNotSaved;
}

namespace {

// The replay file of --replay and --verify, for the whole run.
Replay g_replayFile;

bool ReadReplayArgument(const CommandLine& cl) {
    std::string error;
    if (ReadReplayFile(cl.replayFile.c_str(), g_replayFile, error)) return true;
    std::fprintf(stderr, "torvel: %s\n", error.c_str());
    return false;
}

// Frames until the replay has been watched or played to its end.
void PlayReplay(Game& g, bool controls) {
    WatchReplayNow(g, g_replayFile, controls);
    // A nonzero result from any of these calls ends the loop at once. WatchingReplay is tested
    // last, so what the final ReplayWatchFrame left is still presented before the loop stops.
    while (!EndSignalled() && PresentFrame() == 0 && PumpMessages() == 0 && ClearBackBuffer() == 0 &&
           WatchingReplay())
        ReplayWatchFrame(g);
}

// The virtual clock starts at the date stored in the replay, not at the one on the command line,
// so g_replayFile must already be loaded.
VirtualBackend::Options ReplayBackendOptions(bool drawPixels) {
    VirtualBackend::Options options;
    options.start = g_replayFile.start.date;
    options.drawPixels = drawPixels;
    options.onlySavedPictures = true;
    return options;
}

}  // namespace

int RunReplay(Game& g, const CommandLine& cl) {
    if (!ReadReplayArgument(cl)) return kExitBadArguments;
    CatchEndSignals();
    // The window branch returns on its own; trace and audio output are set up only for the
    // headless branch below.
    if (cl.mode != RunMode::Headless) {
        UseKeptSettings(cl);
        KitMakeBackendWith(KitMakeWindowBackend);
        StartUp(g);
        const bool started = Started();
        if (started) PlayReplay(g, true);
        KitEnd();
        return started ? 0 : kExitCannotStart;
    }
    FILE* trace = nullptr;
    if (!cl.traceFile.empty() && !OpenTrace(cl.traceFile, trace)) return kExitBadArguments;
    AudioCapture audio;
    std::string error;
    if (!cl.audioFile.empty() && !audio.open(cl.audioFile, error)) {
        std::fprintf(stderr, "torvel: %s\n", error.c_str());
        if (trace) CloseTrace(trace);
        return kExitBadArguments;
    }
    VirtualBackend::Options options = ReplayBackendOptions(true);
    if (!cl.audioFile.empty()) options.audio = &audio;
    VirtualBackend backend(options);
    KitUseBackend(&backend);
    if (trace) KitSetTrace(WriteTraceLine, trace, cl.traceMask);
    UseHeadlessSettings(cl);
    StartUp(g);
    const bool started = Started();
    if (started) PlayReplay(g, false);
    KitSetTrace(nullptr, nullptr, 0);
    KitEnd();
    KitUseBackend(nullptr);
    // A run without a trace counts as written. The audio line below calls close before looking at
    // written, so the audio is finished even if the trace failed.
    bool written = !trace || CloseTrace(trace);
    if (!cl.audioFile.empty()) written = audio.close() && written;
    if (!written) {
        std::fprintf(stderr, "torvel: writing the trace or audio of the replay failed\n");
        return kExitCannotStart;
    }
    return started ? 0 : kExitCannotStart;
}

int RunVerify(Game& g, const CommandLine& cl) {
    if (!ReadReplayArgument(cl)) return kExitBadArguments;
    CatchEndSignals();
    // Verifying needs the flight's outcome, not its pictures, so pixel drawing is off.
    VirtualBackend backend(ReplayBackendOptions(false));
    KitUseBackend(&backend);
    UseHeadlessSettings(cl);
    StartUp(g);
    const bool started = Started();
    if (started) PlayReplay(g, false);
    // The player's result is read while the kit is still running, before KitEnd.
    const ReplayPlayer& p = WatchedReplay();
    const bool match = started && ReplayMatches(p);
    // If playback stopped before the run ended, the distance flown so far is taken from the live
    // flight, and the printed line says that the run did not end.
    const double reached = p.ended ? p.reached : MetresFlown(p.game.flight);
    KitEnd();
    KitUseBackend(nullptr);
    if (!started) return kExitCannotStart;
    std::printf("%s: %s, %.2f m reached%s, %.2f m in the file: %s\n", cl.replayFile.c_str(),
                SlotName(g_replayFile.slot, g.select.MDs).c_str(), reached, p.ended ? "" : " (the run did not end)",
                g_replayFile.distance, match ? "match" : "NO MATCH");
    // A mismatch shares its exit code with a failed start; the printed line tells them apart, as a
    // failed start returns before it.
    return match ? 0 : kExitCannotStart;
}
