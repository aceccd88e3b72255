/*
 * Turns panels on and off after a delay: ChangeState maps the enum value to an object through
 * FindPanel, and _ChangeState waits and then applies the change.
 */
#include "game/screens/panel_manager.hpp"

namespace magnetar {

void PanelManager::ChangeState(Panels panel, bool state, float delay) {
    GameObject* target = FindPanel(panel);
    if (!target) return;
    StartCoroutine(_ChangeState(Ref<GameObject>(target), state, delay));
}

GameObject* PanelManager::FindPanel(Panels panel) const {
    switch (panel) {
        case Panels::HomePanel: return homePanel.Get();
        case Panels::HUDPanel: return hudPanel.Get();
        case Panels::LevelCompletePanel: return levelCompletePanel.Get();
        case Panels::GameOverPanel: return gameOverPanel.Get();
        case Panels::ChestPanel: return chestPanel.Get();
    }
    return nullptr;
}

// Takes the Ref by value so it lives in the coroutine across the wait, and resolves it only
// afterwards.
Coroutine PanelManager::_ChangeState(Ref<GameObject> panel, bool state, float delay) {
    co_await WaitSeconds{delay};
    if (GameObject* go = panel.Get()) go->SetActive(state);
}

}  // namespace magnetar
