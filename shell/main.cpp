// Program entry: start up, run the frame loop, shut the kit down.
#include <cstdio>

#include "kit/kit.h"
#include "kit/backend.h"
#include "shell/shell.h"

namespace {
// The whole game state lives here, in fixed storage, for the whole process.
Game g_game;
}  // namespace

int main(int argc, char** argv) {
    (void)argc, (void)argv;
    StartUp(g_game);
    if (KitStartError()[0] != 0) {
        fprintf(stderr, "torvel: cannot start: %s\n", KitStartError());
        KitEnd();
        return 1;
    }
    FrameLoop(g_game);
    KitEnd();
    return 0;
}
