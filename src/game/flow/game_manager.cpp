#include "game/flow/game_manager.hpp"

#include "game/flow/coin_manager.hpp"
#include "game/flow/file_manager.hpp"
#include "game/flow/level_manager.hpp"
#include "game/flow/taptic_manager.hpp"
#include "game/screens/panel_manager.hpp"
#include "platform/core/time.hpp"
#include "platform/input/input.hpp"
#include "platform/services/analytics.hpp"

namespace magnetar {

GameManager* GameManager::Instance() { return instance.Get(); }

void GameManager::SetState(GameState state) {
    if (state == GameState::Replay) {
        Replay();
        return;
    }
    gameState = state;
}

void GameManager::Replay() {
    Engine& engine = Engine::Get();
    engine.LoadScene(engine.scene().name());
}

void GameManager::Awake() {
    Time::targetFrameRate = 60;
    Input::SetMultiTouchEnabled(false);
    if (GameManager* live = instance.Get(); live && live != this) {
        // Switch the duplicate off at once so its sibling managers never start (no second level
        // is spawned); the object itself goes at the end of the frame.
        gameObject().SetActive(false);
        Destroy(&gameObject());
        return;
    }
    instance = this;
    Analytics::Initialize();
    FindManagers();
    if (levelManager && levelManager->IsLevelUp()) StartAfterLevelUp();
}

void GameManager::FindManagers() {
    GameObject& go = gameObject();
    panelManager = go.GetComponent<PanelManager>();
    levelManager = go.GetComponent<LevelManager>();
    coinManager = go.GetComponent<CoinManager>();
    tapticManager = go.GetComponent<TapticManager>();
    fileManager = go.GetComponent<FileManager>();
}

void GameManager::StartAfterLevelUp() {
    // The previous play was won: skip the home screen and wait in the HUD for the first touch.
    PanelManager* panels = panelManager.Get();
    if (panels) panels->StartCoroutine(panels->_ChangeState(panels->homePanel, false, 0));
    levelManager->LevelUp(false);
    gameState = GameState::Start;
    if (panels) panels->StartCoroutine(panels->_ChangeState(panels->hudPanel, true, 0));
}

}  // namespace magnetar
