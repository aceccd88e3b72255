// Bullet-side state of a PhysicsWorld. Included only by physics .cpp files, never by headers.
#pragma once

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

#include "platform/physics/physics_world.hpp"

namespace magnetar {

inline btVector3 ToBt(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat ToGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
/// Unit quaternion, or identity for a zero or broken one.
glm::quat SafeRotation(glm::quat q);
bool Finite(glm::vec3 v);

/// Size of a primitive after scaling; equal keys share one Bullet shape.
struct ShapeKey {
    ShapeKind kind = ShapeKind::Sphere;
    int axis = 1;
    float a = 0, b = 0, c = 0;  // sphere: r; box: half extents; capsule: r, cylinder length
    friend auto operator<=>(const ShapeKey&, const ShapeKey&) = default;
};

/// Reference-counted primitives, one per distinct size. Freed when the last user goes, so
/// animated scales do not pile up shapes.
class ShapeCache {
public:
    btCollisionShape* Acquire(const ShapeKey& key);
    void Release(const ShapeKey& key);
    btCollisionShape* Empty() { return &empty_; }
    std::size_t Size() const { return shapes_.size(); }

private:
    struct Entry {
        std::unique_ptr<btCollisionShape> shape;
        int users = 0;
    };
    std::map<ShapeKey, Entry> shapes_;
    btEmptyShape empty_;
};

/// The smallest size a shape dimension is clamped to, so a zero or broken value stays solvable.
inline constexpr float kMinShapeSize = 1e-3f;

/// The key for `desc` scaled by `scale`, with broken sizes clamped.
ShapeKey ScaledKey(const ShapeDesc& desc, glm::vec3 scale);

/// One body's storage. Slots live in a deque so the Bullet object never moves, and are reused
/// (vectors keep their capacity), so adding and removing marbles does not allocate.
struct BodySlot {
    uint32_t generation = 0;
    bool alive = false;
    bool enabled = true;
    bool inWorld = false;
    Motion motion = Motion::Static;
    bool trigger = false;
    bool useGravity = true;
    float boundsPad = 0.0f;  // contact reach added around the bounds; see DynamicsWorld::updateAabbs
    uint8_t layer = 0;
    uint32_t group = 0;
    float mass = 1.0f;
    float drag = 0.0f, angularDrag = 0.0f;
    uint64_t userData = 0;
    glm::vec3 scale{1.0f};
    std::vector<ShapeDesc> shapes;
    std::vector<ShapeKey> keys;                  // leaves acquired from the cache
    std::unique_ptr<btCompoundShape> compound;   // only for offset or several shapes
    std::optional<btRigidBody> body;
};

/// Decides which broadphase pairs exist at all: layer matrix, groups, and the rule that only
/// pairs involving a dynamic body collide and only pairs with a body on one side trigger.
struct PairFilter final : btOverlapFilterCallback {
    const PhysicsWorld::Impl* world = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

/// Islands joined by touching contacts instead of broadphase pairs, so a marble that merely
/// rolls past a resting heap does not keep the whole heap awake.
class TouchIslands final : public btSimulationIslandManager {
public:
    void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override;
};

/// Bullet's world with TouchIslands in place of its own island manager, and moving bounds padded
/// by each body's own contact reach instead of one fixed 2 cm.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    /// `owner` holds the body slots and outlives this world.
    DynamicsWorld(btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s, btCollisionConfiguration* c,
                  const PhysicsWorld::Impl* owner);
    void updateAabbs() override;

private:
    void UpdateBounds(btCollisionObject* o, btScalar pad);
    const PhysicsWorld::Impl* owner_;
};

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    BodySlot* Find(BodyId id);
    const BodySlot* Find(BodyId id) const;
    const BodySlot& SlotOf(const btCollisionObject* o) const { return slots[o->getUserIndex()]; }
    BodyId IdOf(const btCollisionObject* o) const;
    bool Meets(const BodySlot& a, const BodySlot& b) const;

    void AddToWorld(BodySlot& s);
    void RemoveFromWorld(BodySlot& s);
    void BuildShape(BodySlot& s);
    void ReleaseShape(BodySlot& s);
    void Rebuild(BodySlot& s);          // shapes changed: re-insert with new shape and inertia
    void ApplyMassAndFlags(BodySlot& s);
    void ApplyDamping(BodySlot& s);
    void CollectTriggerPairs(std::vector<TriggerPair>& out) const;
    /// Brings moved bounds up to date for a query; a no-op until the next step.
    void RefreshBounds();

    btDefaultCollisionConfiguration* config = nullptr;  // shared by all worlds, never freed
    btSphereBoxCollisionAlgorithm::CreateFunc sphereBox, boxSphere;   // outlive the dispatcher
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<DynamicsWorld> world;
    PairFilter filter;
    ShapeCache shapes;                 // declared before slots: outlives every body
    std::deque<BodySlot> slots;
    std::vector<uint32_t> freeSlots;
    std::array<uint32_t, kLayerCount> layerMatrix{};
    std::vector<TriggerPair> current, previous;
    std::vector<ShapeKey> scratchKeys;
    float dampingStep = 0.02f;         // the step length the drag factors were converted for
    bool boundsStale = false;          // a step moved bodies since the bounds were last refreshed
};

}  // namespace magnetar
