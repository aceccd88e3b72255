// Ends a level at once, lost or won: debug keys and tests use these until obstacles and the arena exist.
#pragma once

#include "platform/core/engine.hpp"
#include "platform/data/type_registry.hpp"

namespace magnetar {

/// Loses the level: the player's own losing sequence when a player is running, otherwise the
/// same end directly (HUD hidden, state GameOver, game-over screen 0.4 s later).
void LoseLevelNow();
/// Wins the level the way the level-complete screen will: state Completed, HUD hidden, the level
/// recorded as passed (LevelManager::SaveLevel) and reported, then the scene reloads after
/// `reloadDelay` seconds so the next level starts in the HUD. Only while the run is under way or waiting.
void WinLevelNow(float reloadDelay = 1.4f);

/// Desktop shortcuts for the two above: G loses, C wins (once the keyboard offers those keys).
class LevelShortcutKeys : public Component {
    MAGNETAR_COMPONENT(LevelShortcutKeys)
public:
    void Update() override;
    static void Fields(FieldTable<LevelShortcutKeys>&) {}
};

}  // namespace magnetar
