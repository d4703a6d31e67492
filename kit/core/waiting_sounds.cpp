#include "kit/core/waiting_sounds.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "kit/core/kit_state.h"
#include "kit/draw/bands.h"
#include "kit/files/wav.h"

namespace {

enum class Step { Waiting, Decoding, Decoded, Installed };

struct Job {
    int sound = -1;
    std::string path;
    Step step = Step::Waiting;
    bool ok = false;
    SoundData data;
};

struct WaitingSounds {
    bool after = true;
    bool started = false;  // the first clear has come: later loads decode at once
    std::mutex lock;
    std::condition_variable decoded;
    std::vector<Job> jobs;  // in load order; only grows until the kit ends
    std::thread helper;
} g;

// Decodes the job (its step already Decoding, set under the lock).
void Decode(Job& job) {
    SoundData data;
    const bool ok = LoadGameSound(job.path.c_str(), data);
    std::lock_guard<std::mutex> hold(g.lock);
    job.data = std::move(data);
    job.ok = ok;
    job.step = Step::Decoded;
    g.decoded.notify_all();
}

// The helper: every job nobody has taken yet, in load order.
void DecodeAll() {
    for (size_t i = 0;; ++i) {
        Job* job = nullptr;
        {
            std::lock_guard<std::mutex> hold(g.lock);
            if (i >= g.jobs.size()) return;
            if (g.jobs[i].step != Step::Waiting) continue;
            job = &g.jobs[i];
            job->step = Step::Decoding;
        }
        Decode(*job);
    }
}

// On the frame thread, under the audio lock: the samples into the mixer.
void Install(Job& job) {
    KitState& k = Kit();
    job.step = Step::Installed;
    bool filled = false;
    if (job.ok && k.mixer) {
        if (k.backend) k.backend->lockAudio();
        filled = k.mixer->fill(job.sound, std::move(job.data));
        if (k.backend) k.backend->unlockAudio();
    }
    // The file passed its check at the start, so it changed since; the
    // sound stays silent rather than stopping the game.
    if (!filled) std::fprintf(stderr, "torvel: %s could no longer be read; that sound stays silent\n", job.path.c_str());
    job.data = SoundData{};
}

Job* Find(int sound) {
    for (Job& job : g.jobs)
        if (job.sound == sound) return &job;
    return nullptr;
}

}  // namespace

void KitDecodeSoundsAfterFirstFrame(bool after) { g.after = after; }

bool KitSoundWaits() { return g.after && !g.started; }

void KitAddWaitingSound(int sound, const std::string& path) {
    std::lock_guard<std::mutex> hold(g.lock);
    Job job;
    job.sound = sound;
    job.path = path;
    g.jobs.push_back(std::move(job));
}

void KitDecodeWaitingSounds() {
    if (!g.started) {
        g.started = true;
        if (g.jobs.empty()) return;
        if (kHaveThreads)
            g.helper = std::thread(DecodeAll);
        else
            DecodeAll();
    }
    if (g.jobs.empty()) return;
    bool allInstalled = true;
    {
        std::unique_lock<std::mutex> hold(g.lock);
        for (Job& job : g.jobs) {
            if (job.step == Step::Decoded) Install(job);
            allInstalled = allInstalled && job.step == Step::Installed;
        }
    }
    if (allInstalled) KitForgetWaitingSounds(), g.started = true;
}

void KitSoundReady(int sound) {
    if (g.jobs.empty()) return;
    std::unique_lock<std::mutex> hold(g.lock);
    Job* job = Find(sound);
    if (!job || job->step == Step::Installed) return;
    if (job->step == Step::Waiting) {
        // Needed before the helper came to it: decoded here and now.
        job->step = Step::Decoding;
        hold.unlock();
        Decode(*job);
        hold.lock();
    }
    g.decoded.wait(hold, [job] { return job->step == Step::Decoded; });
    Install(*job);
}

void KitFinishWaitingSounds() {
    if (!g.started) KitDecodeWaitingSounds();
    for (size_t i = 0; i < g.jobs.size(); ++i) KitSoundReady(g.jobs[i].sound);
    KitDecodeWaitingSounds();
}

void KitForgetWaitingSounds() {
    if (g.helper.joinable()) g.helper.join();
    std::lock_guard<std::mutex> hold(g.lock);
    g.jobs.clear();
    g.started = false;
}
