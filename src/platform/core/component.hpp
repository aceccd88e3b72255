// Base class of every behaviour attached to a game object, with the engine's moments as hooks.
#pragma once

#include <cstdint>

#include "platform/core/coroutine.hpp"
#include "platform/core/object.hpp"

namespace magnetar {

class GameObject;
class Transform;
class Collider;
struct TypeInfo;

/// Bit per engine moment; a type's mask holds the hooks it overrides, so only those are called.
enum HookBits : uint32_t {
    kHookAwake = 1u << 0,
    kHookOnEnable = 1u << 1,
    kHookStart = 1u << 2,
    kHookUpdate = 1u << 3,
    kHookLateUpdate = 1u << 4,
    kHookFixedUpdate = 1u << 5,
    kHookOnTriggerEnter = 1u << 6,
    kHookOnDisable = 1u << 7,
    kHookOnDestroy = 1u << 8,
};

/// Owned by its GameObject. Create with GameObject::AddComponent<T>(), remove with Destroy().
class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    const TypeInfo& type() const { return *type_; }

    bool enabled() const { return enabled_; }
    /// Switching a component off calls OnDisable and stops its per-frame hooks; its sequences go on.
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;

    /// Starts a timed sequence on this component; it runs at once up to its first wait.
    /// Returns an id for StopCoroutine, or 0 when the object is inactive and nothing was started.
    uint32_t StartCoroutine(Coroutine routine);
    void StopCoroutine(uint32_t id);
    void StopAllCoroutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class Scene;
    GameObject* gameObject_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool registered_ = false;  // enabled and live: in the scene's start queue or hook lists
    bool destroying_ = false;
    int32_t listIndex_[3] = {-1, -1, -1};  // slots in the scene's Update, LateUpdate, FixedUpdate lists
};

}  // namespace magnetar
