#include "shell/run_modes.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "kit/sound/audio_capture.h"
#include "kit/backends/sdl/sdl_backend.h"
#include "kit/core/kit_core.h"
#include "kit/backends/key_script.h"
#include "kit/backends/recording_backend.h"
#include "kit/trace.h"
#include "kit/backends/virtual_backend.h"
#include "shell/end_signals.h"
#include "shell/kept_place.h"
#include "shell/kept_settings.h"
#include "kit/core/held_frame.h"
#include "records/record_keeping.h"
#include "shell/shell.h"

namespace {

// A busy flight traces thousands of lines per frame: write them in big blocks.
constexpr size_t kTraceBufferSize = 1 << 20;

void WriteTraceLine(void* context, const char* line) {
    FILE* out = static_cast<FILE*>(context);
    std::fputs(line, out);
    std::fputc('\n', out);
}

bool Started() {
    if (KitStartError()[0] == 0) return true;
    std::fprintf(stderr, "torvel: %s\n", KitStartError());
    return false;
}

// Opens the trace output; false (with the message printed) when it cannot.
bool OpenTrace(const std::string& name, FILE*& out) {
    out = name == "-" ? stdout : std::fopen(name.c_str(), "wb");
    if (!out) {
        std::fprintf(stderr, "torvel: cannot write the trace %s: %s\n", name.c_str(), std::strerror(errno));
        return false;
    }
    std::setvbuf(out, nullptr, _IOFBF, kTraceBufferSize);
    return true;
}

bool CloseTrace(FILE* out) {
    bool ok = std::fflush(out) == 0 && std::ferror(out) == 0;
    if (out != stdout) ok = std::fclose(out) == 0 && ok;
    return ok;
}

}  // namespace

int RunWindow(Game& g, const CommandLine& cl) {
    if (!ClaimRecordFile(kRecordFileName)) return kExitCannotStart;
    CatchEndSignals();
    KitOnEndAsked(EndSignalled);
    UseKeptSettings(cl);
    KitMakeBackendWith(KitMakeSdlBackend);
    StartUp(g);
    if (!Started()) {
        KitEnd();
        return kExitCannotStart;
    }
    TellKeptSettingsNote();
    RestoreGamePlace(g);
    while (RunFrame(g)) KeepGamePlace(g);
    KeepGamePlace(g, true);
    KitEnd();
    return FinishRecords(g.records) ? 0 : kExitRecordsNotSaved;
}

int RunHeadless(Game& g, const CommandLine& cl) {
    KeyScript script;
    std::string error;
    if (!cl.keysFile.empty() && !ReadKeyScript(cl.keysFile.c_str(), script, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return kExitBadArguments;
    }
    if (!ClaimRecordFile(kRecordFileName)) return kExitCannotStart;
    CatchEndSignals();
    FILE* trace = nullptr;
    if (!cl.traceFile.empty() && !OpenTrace(cl.traceFile, trace)) return kExitBadArguments;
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
    if (trace) KitSetTrace(WriteTraceLine, trace, cl.traceMask);
    UseHeadlessSettings(cl);

    StartUp(g);
    const bool started = Started();
    if (started) FrameLoop(g);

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
    return started ? 0 : kExitCannotStart;
}

int RunRecording(Game& g, const CommandLine& cl) {
    if (!ClaimRecordFile(kRecordFileName)) return kExitCannotStart;
    CatchEndSignals();
    // Checked before playing, so a long session is not lost to a bad path.
    const char* path = cl.recordFile.c_str();
    const bool existed = access(path, F_OK) == 0;
    FILE* probe = std::fopen(path, "a");
    if (!probe) {
        std::fprintf(stderr, "torvel: cannot write %s: %s\n", path, std::strerror(errno));
        return kExitBadArguments;
    }
    std::fclose(probe);
    KitOnEndAsked(EndSignalled);

    std::unique_ptr<KitBackend> window(KitMakeSdlBackend());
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
    const bool saved = FinishRecords(g.records);

    FILE* out = std::fopen(path, "w");
    bool ok = out && WriteKeyScript(out, recorder.script(), recorder.seed(), recorder.start(), recorder.frames());
    if (out) ok = std::fclose(out) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "torvel: cannot write %s: %s\n", path, std::strerror(errno));
        return kExitCannotStart;
    }
    return saved ? 0 : kExitRecordsNotSaved;
}
