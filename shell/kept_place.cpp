/*
 * Copies the mode select's cursor and MD column between the game state and the kit's settings.
 */
#include "shell/kept_place.h"

#include "kit/core/settings_in_force.h"

void RestoreGamePlace(Game& g) {
    const PlayerSettings& s = KitCurrentSettings();
    const bool fits = s.modeLine >= 0 && s.modeLine < kModeLineCount && s.mdIndex >= 0 && s.mdIndex < kMdCount;
    // One value out of range rejects both, so the pair is restored together or not at all.
    if (!fits) return;
    g.select.modeCursor = s.modeLine;
    g.select.mdIndex = s.mdIndex;
}

void KeepGamePlace(const Game& g, bool leaving) {
    if (g.shell.Scene == SceneModeSelect && !leaving) return;
    KitKeepGamePlace(g.select.modeCursor, g.select.mdIndex);
}
