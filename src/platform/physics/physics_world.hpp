// One scene's rigid-body world (Bullet inside), addressed through plain value types and BodyIds.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/physics/physics_types.hpp"

namespace magnetar {

/// Owns every body, shape and contact of one scene. Not copyable; one thread.
/// Calls taking a BodyId ignore stale or empty ids (getters then return defaults),
/// so a body removed earlier in a frame is harmless to touch.
class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // ---- bodies -------------------------------------------------------------------------

    /// Adds a body with the given shapes (none, one, or several as a compound). Shapes of equal
    /// kind and size are shared, so thousands of equal marbles cost one Bullet shape.
    BodyId CreateBody(const BodyDesc& desc, std::span<const ShapeDesc> shapes);
    BodyId CreateBody(const BodyDesc& desc, const ShapeDesc& shape) { return CreateBody(desc, {&shape, 1}); }
    /// Removes the body; its id and every copy of it become stale. Removing twice is harmless.
    void DestroyBody(BodyId id);
    bool Valid(BodyId id) const;
    std::size_t BodyCount() const { return liveBodies_; }

    /// A disabled body keeps its settings but takes no part in steps, triggers or queries.
    void SetEnabled(BodyId id, bool enabled);
    bool Enabled(BodyId id) const;

    /// Replaces the shapes and the world scale they are multiplied by.
    void SetShapes(BodyId id, std::span<const ShapeDesc> shapes, glm::vec3 scale);
    /// Rebuilds the shapes only when the scale actually changed.
    void SetScale(BodyId id, glm::vec3 scale);
    glm::vec3 Scale(BodyId id) const;

    void SetMotion(BodyId id, Motion motion);
    Motion GetMotion(BodyId id) const;
    void SetMass(BodyId id, float kg);
    float Mass(BodyId id) const;
    void SetTrigger(BodyId id, bool trigger);
    bool IsTrigger(BodyId id) const;
    void SetLayer(BodyId id, uint8_t layer);
    uint8_t Layer(BodyId id) const;
    void SetUseGravity(BodyId id, bool on);
    bool UseGravity(BodyId id) const;
    void SetDrag(BodyId id, float drag, float angularDrag);
    uint64_t UserData(BodyId id) const;
    uint64_t ShapeUserData(ShapeRef ref) const;

    // ---- motion -------------------------------------------------------------------------

    Pose GetPose(BodyId id) const;
    /// Static and dynamic bodies are placed there at once. A kinematic body moves there over
    /// the next step (and pushes what is in its way), unless `teleport` is set.
    void SetPose(BodyId id, const Pose& pose, bool teleport = false);
    glm::vec3 Velocity(BodyId id) const;
    void SetVelocity(BodyId id, glm::vec3 v);
    glm::vec3 AngularVelocity(BodyId id) const;
    void SetAngularVelocity(BodyId id, glm::vec3 w);
    /// Dynamic bodies only; wakes the body.
    void AddForce(BodyId id, glm::vec3 force, ForceMode mode);
    /// ExplosionPush (explosion.hpp) at the body position, applied with `mode`.
    void AddExplosionForce(BodyId id, float power, glm::vec3 center, float radius,
                           float upwardsModifier, ForceMode mode);
    void Sleep(BodyId id);
    void WakeUp(BodyId id);
    /// True only for a dynamic body at rest that the solver skips.
    bool IsSleeping(BodyId id) const;

    // ---- world --------------------------------------------------------------------------

    void SetGravity(glm::vec3 g);
    glm::vec3 Gravity() const { return gravity_; }
    /// Whether bodies on layers a and b meet at all (contacts and triggers). Symmetric.
    void SetLayersCollide(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;
    /// Bit b of the result is set when layer `layer` meets layer b.
    uint32_t LayerCollisionMask(int layer) const;

    /// Advances the world by `seconds` (one Bullet step, no sub-stepping) and gathers the
    /// trigger overlaps that began in it.
    void Step(float seconds);
    /// Pairs whose overlap began in the last Step, sorted; valid until the next Step.
    std::span<const TriggerPair> TriggerEnters() const { return enters_; }
    WorldStats Stats() const;
    /// Number of steps taken so far.
    uint64_t StepCount() const { return steps_; }

    // ---- queries ------------------------------------------------------------------------

    /// Nearest shape hit by the ray from `origin` along `direction` within `maxDistance`.
    std::optional<RayHit> Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                  uint32_t layerMask = kAllLayers, bool includeTriggers = true) const;
    /// Every shape overlapping the sphere, sorted by (body id, shape index). `out` is cleared
    /// first; pass the same vector each frame to avoid allocations.
    void OverlapSphere(glm::vec3 center, float radius, std::vector<ShapeRef>& out,
                       uint32_t layerMask = kAllLayers, bool includeTriggers = true) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    std::vector<TriggerPair> enters_;
    glm::vec3 gravity_{0.0f, -9.81f, 0.0f};
    std::size_t liveBodies_ = 0;
    uint64_t steps_ = 0;
};

}  // namespace magnetar
