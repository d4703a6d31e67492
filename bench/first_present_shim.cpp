// Preloaded into the window game by the start-up bench: at the first frame
// the game presents, it writes the monotonic time in milliseconds, the
// minor page faults so far and the peak resident memory in kB to the
// descriptor named by TORVEL_BENCH_PRESENT_FD and ends the process. Covers
// the ways SDL can show a frame.
#include <dlfcn.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

void Presented() {
    const char* fd = std::getenv("TORVEL_BENCH_PRESENT_FD");
    if (!fd) return;
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    dprintf(std::atoi(fd), "%.3f %ld %ld\n", t.tv_sec * 1e3 + t.tv_nsec / 1e6, usage.ru_minflt, usage.ru_maxrss);
    _exit(0);
}

template <typename F>
F Real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int SDL_UpdateWindowSurface(void* window) {
    static auto real = Real<int (*)(void*)>("SDL_UpdateWindowSurface");
    const int result = real ? real(window) : -1;
    Presented();
    return result;
}

extern "C" void SDL_RenderPresent(void* renderer) {
    static auto real = Real<void (*)(void*)>("SDL_RenderPresent");
    if (real) real(renderer);
    Presented();
}

extern "C" void SDL_GL_SwapWindow(void* window) {
    static auto real = Real<void (*)(void*)>("SDL_GL_SwapWindow");
    if (real) real(window);
    Presented();
}
