/*
 * Reveals the caption with no delay and the button after one second whenever the panel is enabled,
 * and passes replay on to the game manager.
 */
#include "game/screens/game_over_panel.hpp"

#include "game/flow/game_manager.hpp"
#include "game/flow/level_manager.hpp"
#include "game/screens/reveal.hpp"
#include "platform/services/analytics.hpp"

namespace magnetar {

void GameOverPanel::OnEnable() {
    StartCoroutine(WaitAndEnable(0, tryAgainText));
    StartCoroutine(WaitAndEnable(1.0f, replayButton));
    GameManager* gm = GameManager::Instance();
    // Sent on each activation; without a level manager the report is skipped but the reveals still
    // run.
    if (gm && gm->levelManager) Analytics::MissionFailed({{"levelFail", gm->levelManager->GetLevel()}});
}

void GameOverPanel::Replay() {
    if (GameManager* gm = GameManager::Instance()) gm->Replay();
}

Coroutine GameOverPanel::WaitAndEnable(float _time, Ref<GameObject> target) { return RevealAfter(_time, target); }

}  // namespace magnetar
