// Rigidbody component: mass, velocity and forces for an object simulated by the physics world.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/physics/physics_types.hpp"

namespace magnetar {

class PhysicsSystem;

/// Makes its object move under physics (or, when kinematic, move by its transform and push
/// others). The solid colliders on the same object form its shape; colliders on children move
/// with it kinematically. Fields may be changed at any time; the change reaches the world
/// before the next fixed step. The body's origin is the transform position (centre of mass).
class Rigidbody final : public Component {
    MAGNETAR_COMPONENT(Rigidbody)
public:
    float mass = 1.0f;            ///< kg, above 0
    Vec3 velocity{0};             ///< units/s, world space; written back after each step
    Vec3 angularVelocity{0};      ///< rad/s, world space
    bool useGravity = true;
    bool isKinematic = false;     ///< moved only by its transform; pushes dynamic bodies
    float drag = 0.0f;            ///< 1/s; each step velocity is divided by (1 + drag·dt)
    float angularDrag = 0.05f;    ///< 1/s; the same rule for angular velocity

    ~Rigidbody() override;

    /// Force (N) and Acceleration act during the next step; Impulse (N·s) and VelocityChange
    /// change `velocity` at once. Ignored while kinematic or not in the world.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    /// A push away from `center` that falls off linearly to nothing at `radius`; the direction
    /// is taken from a centre lowered by `upwardsModifier`. See platform/physics/explosion.cpp.
    void AddExplosionForce(float power, Vec3 center, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);
    /// Stops the body until something touches it or a force or velocity is applied.
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    void OnEnable() override;
    void OnDisable() override;
    void Validate(LoadContext& ctx) const;
    static void Fields(FieldTable<Rigidbody>& t) {
        t.add("mass", &Rigidbody::mass).add("useGravity", &Rigidbody::useGravity)
            .add("isKinematic", &Rigidbody::isKinematic).add("drag", &Rigidbody::drag)
            .add("angularDrag", &Rigidbody::angularDrag);
    }

private:
    friend class PhysicsSystem;
    struct Link {
        PhysicsSystem* system = nullptr;
        int32_t index = -1;
        BodyId body;
        uint32_t group = 0;       // shared with every collider moving with this body
        bool shapesDirty = false;
        // Last values exchanged with the world, to notice changes made by game code.
        float mass = 1.0f;
        bool useGravity = true;
        bool isKinematic = false;
        float drag = 0.0f, angularDrag = 0.0f;
        Vec3 velocity{0}, angularVelocity{0};
        int layer = 0;
        Vec3 scale{1};
        uint64_t seen = 0;
    } link_;
};

}  // namespace magnetar
