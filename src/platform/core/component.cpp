// Component: enabling and timed sequences.
#include "platform/core/component.hpp"

#include "platform/core/game_object.hpp"
#include "platform/core/scene.hpp"

namespace magnetar {

Transform& Component::transform() const { return gameObject_->transform(); }

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy(); }

// The flag is stored even when the object is not live or not yet awake; only the registration and
// hooks are skipped then.
void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    GameObject& go = *gameObject_;
    if (!go.live() || !go.activeInHierarchy() || !awoken_ || destroying_) return;
    Scene& scene = go.scene();
    // registered_ keeps a component from being registered or removed twice. The scene's lists are
    // updated before the hook runs, and enabled_ already holds the new value inside it.
    if (on && !registered_) {
        scene.Register(*this);
        if (type_->hooks & kHookOnEnable) OnEnable();
    } else if (!on && registered_) {
        scene.Unregister(*this);
        if (type_->hooks & kHookOnDisable) OnDisable();
    }
}

uint32_t Component::StartCoroutine(Coroutine routine) { return gameObject_->scene().StartRoutine(*this, std::move(routine)); }
void Component::StopCoroutine(uint32_t id) { gameObject_->scene().StopRoutine(id); }
void Component::StopAllCoroutines() { gameObject_->scene().StopRoutinesOf(*this); }

}  // namespace magnetar
