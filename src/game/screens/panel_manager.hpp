// Switches the five full-screen panels, each change after a delay run as a timed sequence.
#pragma once

#include <array>
#include <cstdint>

#include "platform/core/engine.hpp"
#include "platform/data/type_registry.hpp"

namespace magnetar {

enum class Panels : int32_t { HomePanel = 0, HUDPanel = 1, LevelCompletePanel = 2, GameOverPanel = 3, ChestPanel = 4 };

template <>
struct EnumNames<Panels> {
    static constexpr std::array names{"HomePanel", "HUDPanel", "LevelCompletePanel", "GameOverPanel", "ChestPanel"};
};

/// Sits on the game manager's object. Panels are scene objects owned by the scene.
class PanelManager : public Component {
    MAGNETAR_COMPONENT(PanelManager)
public:
    Ref<GameObject> homePanel;
    Ref<GameObject> hudPanel;
    Ref<GameObject> levelCompletePanel;
    Ref<GameObject> gameOverPanel;
    Ref<GameObject> chestPanel;

    /// Shows or hides a panel `delay` seconds from now (never within this call).
    void ChangeState(Panels panel, bool state, float delay);
    /// The panel object of a value, nullptr for values outside the enumeration.
    GameObject* FindPanel(Panels panel) const;
    /// The timed sequence itself; start it on this manager: StartCoroutine(_ChangeState(...)).
    /// A panel destroyed meanwhile is skipped.
    Coroutine _ChangeState(Ref<GameObject> panel, bool state, float delay);

    static void Fields(FieldTable<PanelManager>& t) {
        t.add("homePanel", &PanelManager::homePanel)
            .add("hudPanel", &PanelManager::hudPanel)
            .add("levelCompletePanel", &PanelManager::levelCompletePanel)
            .add("gameOverPanel", &PanelManager::gameOverPanel)
            .add("chestPanel", &PanelManager::chestPanel);
    }
};

}  // namespace magnetar
