// The per-scene physics system: keeps colliders and rigid bodies in step with one PhysicsWorld.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "platform/core/scene.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"

namespace magnetar {

/// Result of a ray cast against colliders. Pointers are valid for the current call only.
struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  ///< the body the collider moves with, if any
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0.0f;
};

/// One per scene (made by InstallPhysics). Each fixed step, after FixedUpdate:
///   1. sync:       static and kinematic colliders and bodies take their transforms' poses and
///                  scales, and changed fields of colliders and rigid bodies reach the world;
///   2. step:       the world advances one fixed step;
///   3. write-back: awake dynamic bodies write pose and velocity to their transforms;
///   4. triggers:   pairs that began to overlap call OnTriggerEnter on both objects.
class PhysicsSystem final : public SceneSystem {
public:
    PhysicsSystem();
    ~PhysicsSystem() override;

    /// The system of the scene `go` lives in, or nullptr (template store, physics not installed).
    static PhysicsSystem* Of(const GameObject& go);

    void FixedStep(float dt) override;
    void OnUnload() override;

    PhysicsWorld& world() { return world_; }
    const PhysicsWorld& world() const { return world_; }
    /// The collider behind a world shape, or nullptr once it is gone.
    Collider* ColliderOf(ShapeRef ref) const;

    /// Colliders overlapping the sphere, in a fixed order (by body, then shape); `out` is cleared.
    void OverlapSphere(Vec3 center, float radius, uint32_t layerMask, bool includeTriggers,
                       std::vector<Collider*>& out);
    std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                                      bool includeTriggers);
    /// Runs `fn` on every live physics system (scene settings such as the layer matrix).
    static void ForEach(const std::function<void(PhysicsSystem&)>& fn);

    // ---- used by the components ----
    void Add(Collider& c);
    void Remove(Collider& c);
    void Add(Rigidbody& rb);
    void Remove(Rigidbody& rb);
    /// Sends field changes of `rb` to the world now (before a force that depends on them).
    void Push(Rigidbody& rb);
    /// Reads the body's velocity into the fields (after an impulse).
    void Pull(Rigidbody& rb);

private:
    void Attach(Collider& c);
    void Detach(Collider& c);
    void FlushPendingAttach();
    void RebuildShapes(Rigidbody& rb);
    BodyDesc DescFor(const Collider& c, const Rigidbody* attached) const;
    BodyDesc DescFor(const Rigidbody& rb) const;
    void SyncBody(Rigidbody& rb);
    void SyncCollider(Collider& c);
    void WriteBack();
    void DispatchTriggerEnters();
    void Deliver(Collider& self, Collider& other);

    PhysicsWorld world_;
    std::vector<Collider*> colliders_;
    std::vector<Rigidbody*> bodies_;
    std::vector<ShapeDesc> scratchShapes_;
    std::vector<Ref<Collider>> pendingAttach_;  // lost their body; placed again at the next sync
    bool batching_ = false;                     // attaching many colliders to one new body
    struct Enter {
        Ref<Collider> a, b;
    };
    std::vector<Enter> enters_;
    std::vector<Ref<Component>> recipients_;
    uint32_t nextGroup_ = 1;
    bool unloading_ = false;
};

}  // namespace magnetar
