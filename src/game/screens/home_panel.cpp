/*
 * Reveals the title and button on timers, and on play fades out, sets the Play state and lets
 * PanelManager swap the home panel for the HUD.
 */
#include "game/screens/home_panel.hpp"

#include "game/flow/game_manager.hpp"
#include "game/screens/panel_manager.hpp"
#include "game/screens/reveal.hpp"
#include "platform/anim/animator.hpp"

namespace magnetar {

void HomePanel::OnEnable() {
    StartCoroutine(WaitAndEnable(kTitleDelay, title));
    StartCoroutine(WaitAndEnable(kButtonDelay, button));
}

void HomePanel::Play() {
    if (Animator* animator = gameObject().GetComponent<Animator>()) animator->Play("FadeOut");
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    PanelManager* panels = gm->panelManager.Get();
    // Started on the manager because this panel is the object being switched off; both swaps wait
    // kSwitchDelay, while the state changes at once.
    if (panels) panels->StartCoroutine(panels->_ChangeState(panels->homePanel, false, kSwitchDelay));
    gm->SetState(GameState::Play);
    if (panels) panels->StartCoroutine(panels->_ChangeState(panels->hudPanel, true, kSwitchDelay));
}

Coroutine HomePanel::WaitAndEnable(float _time, Ref<GameObject> target) { return RevealAfter(_time, target); }

}  // namespace magnetar
