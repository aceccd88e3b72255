// Chooses and spawns the level of this scene load and keeps the progress keys in the stored settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/data/type_registry.hpp"

namespace magnetar {

/// Stored keys: "Level" (shown number, default 1), "LevelIndex" (index into `levels`, default 0),
/// "Session" (completed levels + 1, default 1), "LevelUp" (1 after a win until the next load consumes it).
class LevelManager : public Component {
    MAGNETAR_COMPONENT(LevelManager)
public:
    /// Resource names under assets/levels/ of the ordinary levels, in play order ("Level01").
    std::vector<std::string> levels;
    /// Bonus level templates ("@levels/Bonus01" in data).
    std::vector<Ref<GameObject>> bonusLevels;
    /// Lowest index random picks may choose once the list has been played through.
    int32_t randomIndex = 0;
    bool hasBonusLevel = false;
    /// Plays whose session number is a multiple of this are bonus levels; below 1 means no bonus levels.
    int32_t bonusLevelStep = 3;

    bool IsBonusLevel() const { return isBonusLevel; }
    /// The level spawned by SpawnLevel (nullptr before, or when nothing was spawned). Owned by the scene.
    GameObject* SpawnedLevel() const { return spawned_.Get(); }

    void SpawnLevel();
    bool CheckBonusLevel();
    int FindLevelIndex();
    int GetSession() const;
    /// The stored "LevelIndex", wrapped into the current list so it always names a level.
    int GetLevelIndex() const;
    int GenerateRandomIndex() const;
    /// Records a completed level: advances "Level"/"LevelIndex" (not for bonus levels), "Session", "LevelUp".
    void SaveLevel();
    int GetLevel() const;
    void LevelUp(bool state);
    bool IsLevelUp() const;

    void Start() override { SpawnLevel(); }

    static void Fields(FieldTable<LevelManager>& t) {
        t.add("levels", &LevelManager::levels)
            .add("bonusLevels", &LevelManager::bonusLevels)
            .add("randomIndex", &LevelManager::randomIndex)
            .add("hasBonusLevel", &LevelManager::hasBonusLevel)
            .add("bonusLevelStep", &LevelManager::bonusLevelStep);
    }

private:
    bool BonusLevelsUsable() const;
    void Spawn(const GameObject& level);

    bool isBonusLevel = false;
    Ref<GameObject> spawned_;
};

}  // namespace magnetar
