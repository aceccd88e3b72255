// Plain value types shared by the physics world and its components: ids, shapes, body settings, hits.
#pragma once

#include <cstddef>
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace magnetar {

/// Handle to a body in a PhysicsWorld: slot index plus generation, as in a slot map.
/// The default value (generation 0) means "no body"; a removed body's ids never match again.
struct BodyId {
    uint32_t slot = 0;
    uint32_t generation = 0;

    explicit operator bool() const { return generation != 0; }
    friend bool operator==(BodyId, BodyId) = default;
    friend auto operator<=>(BodyId, BodyId) = default;
};

/// One shape of a body: the body id plus the index of the shape in the body's shape list.
struct ShapeRef {
    BodyId body;
    uint32_t shape = 0;

    friend bool operator==(ShapeRef, ShapeRef) = default;
    friend auto operator<=>(ShapeRef, ShapeRef) = default;
};

/// Static bodies never move on their own (moving them is allowed but costs a broadphase update);
/// kinematic bodies are moved by their owner and push dynamic ones; dynamic bodies are simulated.
enum class Motion : uint8_t { Static, Kinematic, Dynamic };

/// How AddForce-like calls use their vector. Force and Acceleration act over the next step
/// (force in newtons, acceleration in units/s², independent of mass); Impulse (N·s) and
/// VelocityChange (units/s, independent of mass) change the velocity at once.
enum class ForceMode : uint8_t { Force, Impulse, Acceleration, VelocityChange };

enum class ShapeKind : uint8_t { Sphere, Box, Capsule };

/// A primitive in the body's local space, before the body's scale is applied.
struct ShapeDesc {
    ShapeKind kind = ShapeKind::Sphere;
    float radius = 0.5f;                ///< sphere and capsule
    glm::vec3 halfExtents{0.5f};        ///< box
    float height = 2.0f;                ///< capsule: end to end, caps included
    int axis = 1;                       ///< capsule: 0 = X, 1 = Y, 2 = Z
    glm::vec3 center{0.0f};             ///< offset from the body origin, in local units
    uint64_t userData = 0;              ///< owner's tag, handed back in hits and trigger pairs

    static ShapeDesc Sphere(float r, glm::vec3 c = glm::vec3(0)) {
        ShapeDesc s; s.kind = ShapeKind::Sphere; s.radius = r; s.center = c; return s;
    }
    static ShapeDesc Box(glm::vec3 half, glm::vec3 c = glm::vec3(0)) {
        ShapeDesc s; s.kind = ShapeKind::Box; s.halfExtents = half; s.center = c; return s;
    }
    static ShapeDesc Capsule(float r, float h, int ax = 1, glm::vec3 c = glm::vec3(0)) {
        ShapeDesc s; s.kind = ShapeKind::Capsule; s.radius = r; s.height = h; s.axis = ax; s.center = c;
        return s;
    }
};

/// Everything about a body except its shapes.
struct BodyDesc {
    Motion motion = Motion::Static;
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1.0f};              ///< world scale; scales every shape and its centre
    float mass = 1.0f;                  ///< kg, dynamic bodies only; must be > 0
    bool trigger = false;               ///< overlaps are reported, nothing is pushed
    bool useGravity = true;
    float drag = 0.0f;                  ///< 1/s; each step velocity is divided by (1 + drag·dt)
    float angularDrag = 0.05f;          ///< 1/s; same rule for angular velocity
    float friction = 0.6f;
    float rollingFriction = 0.0f;       ///< lets rolling spheres come to rest
    float restitution = 0.0f;
    uint8_t layer = 0;                  ///< 0..31, see PhysicsWorld::SetLayersCollide
    uint32_t group = 0;                 ///< bodies sharing a non-zero group never pair (parts of one object)
    glm::vec3 velocity{0.0f};           ///< units/s
    glm::vec3 angularVelocity{0.0f};    ///< rad/s
    uint64_t userData = 0;
};

/// Pose of a body origin in world space.
struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
};

struct RayHit {
    ShapeRef shape;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;              ///< from the ray origin, in units
};

/// A trigger overlap that began this step. `a` < `b`; at least one of the two is a trigger.
struct TriggerPair {
    ShapeRef a;
    ShapeRef b;
    friend bool operator==(TriggerPair, TriggerPair) = default;
    friend auto operator<=>(TriggerPair, TriggerPair) = default;
};

/// Counts for benchmarks and the inspector.
struct WorldStats {
    std::size_t bodies = 0;        ///< in the simulation (enabled)
    std::size_t awake = 0;         ///< dynamic bodies not asleep
    std::size_t pairs = 0;         ///< broadphase pairs
    std::size_t manifolds = 0;     ///< pairs with contact points
    std::size_t contacts = 0;      ///< contact points
};

inline constexpr int kLayerCount = 32;
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

}  // namespace magnetar
