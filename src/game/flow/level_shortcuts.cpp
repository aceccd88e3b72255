/*
 * Ends the current run on demand by driving the game state, the panels and the stored progress.
 * Both entry points must first pass RunOpen, and a win stores Completed before anything else, so a
 * second request during the reload delay is refused. SaveLevel also raises the level-up flag,
 * which GameManager::Awake reads after the reload to skip the home screen.
 */
#include "game/flow/level_shortcuts.hpp"

#include "game/flow/game_manager.hpp"
#include "game/flow/level_manager.hpp"
#include "game/runner/player02.hpp"
#include "game/screens/panel_manager.hpp"
#include "platform/input/input.hpp"
#include "platform/services/analytics.hpp"

namespace magnetar {

namespace {

bool RunOpen(const GameManager& gm) { return gm.gameState == GameState::Play || gm.gameState == GameState::Start; }

Coroutine ReloadAfter(float seconds) {
    co_await WaitSeconds{seconds};
    // Looks the manager up after the wait, because one fetched before it could be gone by the time
    // the delay ends.
    if (GameManager* gm = GameManager::Instance()) gm->Replay();
}

/// The keyboard's G and C, read only when the key set has them (it is checked at compile time).
template <class K = Key>
void PollKeys() {
    if constexpr (requires { K::G; K::C; }) {
        if (Input::GetKeyDown(K::G)) LoseLevelNow();
        if (Input::GetKeyDown(K::C)) WinLevelNow();
    }
}

}  // namespace

void LoseLevelNow() {
    GameManager* gm = GameManager::Instance();
    if (!gm || !RunOpen(*gm)) return;
    if (Player02* player = Player02::MyInstance()) {
        player->Lose();
        return;
    }
    gm->gameState = GameState::GameOver;
    if (PanelManager* panels = gm->panelManager.Get()) {
        panels->StartCoroutine(panels->_ChangeState(panels->hudPanel, false, 0));
        panels->StartCoroutine(panels->_ChangeState(panels->gameOverPanel, true, 0.4f));
    }
}

void WinLevelNow(float reloadDelay) {
    GameManager* gm = GameManager::Instance();
    if (!gm || !RunOpen(*gm)) return;
    gm->gameState = GameState::Completed;
    PanelManager* panels = gm->panelManager.Get();
    if (panels) panels->StartCoroutine(panels->_ChangeState(panels->hudPanel, false, 0));
    if (LevelManager* levels = gm->levelManager.Get()) {
        // Read before SaveLevel, which raises the stored number of an ordinary level; the report
        // has to name the level just finished.
        const int level = levels->GetLevel();
        Analytics::MissionCompleted({{"levelComplete", level}});
        levels->SaveLevel();
    }
    if (panels) panels->StartCoroutine(ReloadAfter(reloadDelay));
}

void LevelShortcutKeys::Update() { PollKeys(); }

}  // namespace magnetar
