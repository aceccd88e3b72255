// Collider components: the spheres, boxes and capsules objects collide and trigger with.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/physics/physics_types.hpp"

namespace magnetar {

class PhysicsSystem;
class Rigidbody;

/// Base of the shape components. A solid collider on the same object as an enabled Rigidbody
/// is part of that body. Every other collider is a body of its own: static, or kinematic
/// (following its transform each step) when an ancestor carries a Rigidbody. Disabling the
/// component or deactivating the object takes it out of the world.
class Collider : public Component {
public:
    bool isTrigger = false;  ///< overlaps are reported through OnTriggerEnter; nothing is pushed
    Vec3 center{0};          ///< offset from the transform, in local (scaled) units

    ~Collider() override;
    /// The Rigidbody this collider moves with (on this object or an ancestor), or nullptr.
    Rigidbody* attachedRigidbody() const;
    /// The primitive in local units, before the transform's world scale is applied.
    virtual ShapeDesc Shape() const = 0;

    void OnEnable() override;
    void OnDisable() override;

    template <class T>
    static void AddFields(FieldTable<T>& t) {
        t.add("isTrigger", &Collider::isTrigger).add("center", &Collider::center);
    }

protected:
    /// Fails the load with the object's path when `ok` is false.
    void Require(bool ok, LoadContext& ctx, const char* expectation) const;

private:
    friend class PhysicsSystem;
    struct Link {
        PhysicsSystem* system = nullptr;  // set while the collider is in the world
        int32_t index = -1;               // place in the system's collider list
        BodyId body;                      // own body; empty when part of `owner`'s body
        Ref<Rigidbody> owner;             // the Rigidbody whose body holds this shape
        Ref<Rigidbody> attached;          // the Rigidbody this collider moves with
        bool hadAttached = false;
        ShapeDesc shape;                  // last shape sent to the world
        bool trigger = false;
        int layer = 0;
        Vec3 scale{1};
        uint64_t seen = 0;                // transform stamp at the last sync
    } link_;
};

class SphereCollider final : public Collider {
    MAGNETAR_COMPONENT(SphereCollider)
public:
    float radius = 0.5f;  ///< local units; the largest axis of the world scale applies

    ShapeDesc Shape() const override { return ShapeDesc::Sphere(radius, center); }
    void Validate(LoadContext& ctx) const;
    static void Fields(FieldTable<SphereCollider>& t) { AddFields(t); t.add("radius", &SphereCollider::radius); }
};

class BoxCollider final : public Collider {
    MAGNETAR_COMPONENT(BoxCollider)
public:
    Vec3 size{1};  ///< full edge lengths in local units

    ShapeDesc Shape() const override { return ShapeDesc::Box(size * 0.5f, center); }
    void Validate(LoadContext& ctx) const;
    static void Fields(FieldTable<BoxCollider>& t) { AddFields(t); t.add("size", &BoxCollider::size); }
};

class CapsuleCollider final : public Collider {
    MAGNETAR_COMPONENT(CapsuleCollider)
public:
    float radius = 0.5f;
    float height = 2.0f;  ///< end to end, caps included; never shorter than the two caps
    int direction = 1;    ///< axis the capsule lies along: 0 = X, 1 = Y, 2 = Z

    ShapeDesc Shape() const override { return ShapeDesc::Capsule(radius, height, direction, center); }
    void Validate(LoadContext& ctx) const;
    static void Fields(FieldTable<CapsuleCollider>& t) {
        AddFields(t);
        t.add("radius", &CapsuleCollider::radius).add("height", &CapsuleCollider::height)
            .add("direction", &CapsuleCollider::direction);
    }
};

}  // namespace magnetar
