/*
 * Shows coins and level, and turns the first pointer hold into the start of play. OnEnable
 * subscribes to coin changes and OnDisable drops the subscription, so the two must stay paired.
 */
#include "game/screens/hud_panel.hpp"

#include <string>

#include "game/flow/coin_manager.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/level_manager.hpp"
#include "game/runner/player02.hpp"
#include "platform/input/input.hpp"
#include "platform/services/analytics.hpp"
#include "platform/ui/text.hpp"

namespace magnetar {

void HUDPanel::OnEnable() {
    // The callback holds a Ref instead of a bare this, so a call after the HUD is gone does
    // nothing.
    subscription_ = CoinManager::UpdateCoinText.Subscribe([self = Ref<HUDPanel>(this)] {
        if (HUDPanel* hud = self.Get()) hud->UpdateCoinText();
    });
    // Fills the label now, since changes made before subscribing were not received.
    UpdateCoinText();
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->levelManager) return;
    const int level = gm->levelManager->GetLevel();
    if (Text* label = currentLevelText.Get()) label->text = "Level " + std::to_string(level);
    Analytics::MissionStarted(level, {{"levelStart", level}});
}

void HUDPanel::OnDisable() {
    CoinManager::UpdateCoinText.Unsubscribe(subscription_);
    subscription_ = 0;
}

void HUDPanel::UpdateCoinText() {
    GameManager* gm = GameManager::Instance();
    Text* label = coinText.Get();
    if (!gm || !gm->coinManager || !label) return;
    label->text = std::to_string(gm->coinManager->GetTotalCoin());
}

void HUDPanel::Update() {
    if (hideTip || !Input::GetMouseButton(0)) return;
    // Not reset on disable, so a re-enabled HUD does not react to a hold again.
    hideTip = true;
    if (GameObject* t = tip.Get()) t->SetActive(false);
    if (GameManager* gm = GameManager::Instance()) gm->SetState(GameState::Play);
    if (Player02* player = Player02::MyInstance())
        if (GameObject* canvas = player->canvasObject.Get()) canvas->SetActive(true);
}

}  // namespace magnetar
