// The home screen: reveals its title and play button, and starts the run when play is pressed.
#pragma once

#include "platform/core/engine.hpp"
#include "platform/data/type_registry.hpp"

namespace magnetar {

/// On the home panel object, which also carries an Animator with a "FadeOut" state.
/// The title and the button start hidden in the scene; they are shown 0.4 s and 0.8 s after the panel.
class HomePanel : public Component {
    MAGNETAR_COMPONENT(HomePanel)
public:
    Ref<GameObject> title;
    Ref<GameObject> button;

    /// The play button's action (bound in the scene): fade out, run at once, HUD 1 s later.
    void Play();
    Coroutine WaitAndEnable(float _time, Ref<GameObject> target);

    void OnEnable() override;

    static void Fields(FieldTable<HomePanel>& t) { t.add("title", &HomePanel::title).add("button", &HomePanel::button); }

    static constexpr float kTitleDelay = 0.4f;
    static constexpr float kButtonDelay = 0.8f;
    static constexpr float kSwitchDelay = 1.0f;
};

}  // namespace magnetar
