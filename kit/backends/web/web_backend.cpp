// The page backend. So far the web build runs headless (under Node, for
// the replays that prove it plays the same game); a window asked for there
// is refused with a line that says so, as a desktop without a display is.
#include "kit/backends/web/web_backend.h"

namespace {

class WebBackend : public KitBackend {
public:
    bool open(const KitConfig&, std::string& error) override {
        error = "no window in this build: run it with --headless";
        return false;
    }
    void close() override {}
    int present(const uint32_t*, int, int) override { return 1; }
    int pump() override { return 1; }
    bool keyDown(int) override { return false; }
    double takeWheel() override { return 0; }
    int64_t nowMicros() override { return 0; }
    void sleepMicros(int64_t) override {}
    DateTime localTime() override { return DateTime{}; }
    uint64_t randomSeed() override { return 0; }
};

}  // namespace

KitBackend* KitMakeWebBackend() { return new WebBackend; }
