// The game scene's entry component: owns the game state and is the hub to the five sibling managers.
#pragma once

#include <array>
#include <cstdint>

#include "platform/core/engine.hpp"
#include "platform/data/type_registry.hpp"

namespace magnetar {

/// What the run is doing. `Replay` is only a request to SetState and is never stored.
enum class GameState : int32_t { Start = 0, Play = 1, GameOver = 2, Completed = 3, Replay = 4, Pause = 5 };

template <>
struct EnumNames<GameState> {
    static constexpr std::array names{"Start", "Play", "GameOver", "Completed", "Replay", "Pause"};
};

class PanelManager;
class LevelManager;
class CoinManager;
class TapticManager;
class FileManager;

/// Lives on one scene object together with PanelManager, LevelManager, CoinManager, TapticManager
/// and FileManager. One per scene: a second one destroys its own object when it wakes.
class GameManager : public Component {
    MAGNETAR_COMPONENT(GameManager)
public:
    /// The live game manager stored at creation, or nullptr (never searched for). Valid for one frame.
    static GameManager* Instance();

    GameState gameState = GameState::Start;

    // Siblings on this object, looked up when it wakes; not scene data.
    Ref<PanelManager> panelManager;
    Ref<LevelManager> levelManager;
    Ref<CoinManager> coinManager;
    Ref<TapticManager> tapticManager;
    Ref<FileManager> fileManager;

    // Scene-set objects used at the arena.
    Ref<Transform> shootingPointer;
    Ref<GameObject> cam01;  ///< camera of the run
    Ref<GameObject> cam02;  ///< camera of the arena
    Ref<GameObject> dragTip;
    Ref<GameObject> levelSliderObject;
    Ref<GameObject> versusUIObject;

    bool CheckState(GameState state) const { return gameState == state; }
    /// Stores `state`; `Replay` reloads the scene instead and leaves the state as it is.
    void SetState(GameState state);
    /// Reloads the active scene by name at the end of this frame.
    void Replay();

    void Awake() override;

    static void Fields(FieldTable<GameManager>& t) {
        t.add("gameState", &GameManager::gameState)
            .add("shootingPointer", &GameManager::shootingPointer)
            .add("cam01", &GameManager::cam01)
            .add("cam02", &GameManager::cam02)
            .add("dragTip", &GameManager::dragTip)
            .add("levelSliderObject", &GameManager::levelSliderObject)
            .add("versusUIObject", &GameManager::versusUIObject);
    }

private:
    void FindManagers();
    void StartAfterLevelUp();

    static inline Ref<GameManager> instance;
};

}  // namespace magnetar
