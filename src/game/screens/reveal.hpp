// The reveal step the screens share: show an object after a wait.
#pragma once

#include "platform/core/engine.hpp"

namespace magnetar {

/// Waits `seconds` of game time, then shows `target` (skipped if it was destroyed meanwhile).
/// Run it on the screen's own component, so it stops when the screen is hidden or destroyed.
inline Coroutine RevealAfter(float seconds, Ref<GameObject> target) {
    co_await WaitSeconds{seconds};
    if (GameObject* go = target.Get()) go->SetActive(true);
}

}  // namespace magnetar
