// The game-over screen: a try-again caption, then a replay button; reports the failed level.
#pragma once

#include "platform/core/engine.hpp"
#include "platform/data/type_registry.hpp"

namespace magnetar {

/// On the game-over panel object. The caption and the button start hidden in the scene.
class GameOverPanel : public Component {
    MAGNETAR_COMPONENT(GameOverPanel)
public:
    Ref<GameObject> tryAgainText;
    Ref<GameObject> replayButton;

    /// The replay button's action (bound in the scene): reloads the scene.
    void Replay();
    Coroutine WaitAndEnable(float _time, Ref<GameObject> target);

    void OnEnable() override;

    static void Fields(FieldTable<GameOverPanel>& t) {
        t.add("tryAgainText", &GameOverPanel::tryAgainText).add("replayButton", &GameOverPanel::replayButton);
    }
};

}  // namespace magnetar
