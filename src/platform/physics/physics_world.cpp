// PhysicsWorld: world set-up, body storage and body settings.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/physics/bullet_internal.hpp"

namespace magnetar {
namespace {

// Pools sized for a few thousand resting marbles, so contacts come from the pool, not the heap.
constexpr int kManifoldPool = 2048;
constexpr int kAlgorithmPool = 2048;
// A body slower than these (units/s, rad/s) for kSleepAfter seconds, with everything it
// touches, falls asleep. A rolling marble of radius 0.25 sleeps below 0.25 units/s.
constexpr float kSleepLinear = 0.8f;
constexpr float kSleepAngular = 1.0f;
constexpr float kSleepAfter = 1.0f;
// Fewer solver passes than Bullet's 10: marbles and boxes rest well on 6, and the solver is
// half of every step in a heap.
constexpr int kSolverIterations = 6;
constexpr float kBroadphaseMargin = 0.01f;

float PositiveOr(float v, float fallback) { return std::isfinite(v) && v > 0.0f ? v : fallback; }
float NonNegative(float v) { return std::isfinite(v) && v > 0.0f ? v : 0.0f; }

float SmallestExtent(const ShapeKey& k) {
    switch (k.kind) {
    case ShapeKind::Sphere: return k.a;
    case ShapeKind::Box: return std::min({k.a, k.b, k.c});
    case ShapeKind::Capsule: return k.a;
    }
    return 0.0f;
}

}  // namespace

glm::quat SafeRotation(glm::quat q) {
    const float len2 = glm::dot(q, q);
    if (!std::isfinite(len2) || len2 < 1e-12f) return {1, 0, 0, 0};
    return q / std::sqrt(len2);
}

bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The contact pools are megabytes of zeroed memory: made once per process and shared by every
// world (one thread; at most the active scene and one loading behind it step or build at a time).
btDefaultCollisionConfiguration* SharedCollisionConfiguration() {
    static btDefaultCollisionConfiguration* config = [] {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = kManifoldPool;
        info.m_defaultMaxCollisionAlgorithmPoolSize = kAlgorithmPool;
        return new btDefaultCollisionConfiguration(info);  // lives to the end of the process
    }();
    return config;
}

PhysicsWorld::Impl::Impl() {
    config = SharedCollisionConfiguration();
    dispatcher = std::make_unique<btCollisionDispatcher>(config);
    // Bullet ships an exact sphere-box test but routes the pair through the general convex one;
    // marbles on boxes are the commonest contact here, so use the exact one.
    boxSphere.m_swapped = true;
    dispatcher->registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox);
    dispatcher->registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &boxSphere);
    broadphase = std::make_unique<btDbvtBroadphase>();
    // Moved proxies are paired in one tree-against-tree pass per step rather than one query
    // each: a parent carrying 1,500 colliders costs half as much.
    broadphase->m_deferedcollide = true;
    // Bullet fattens every proxy by 5 cm; between marbles 2 cm apart that makes a pair (and a
    // narrow-phase test) of every neighbour. 1 cm costs a few more tree updates and saves more.
    gDbvtMargin = kBroadphaseMargin;  // a Bullet global; every world here wants the same
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<DynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config, this);
    world->getSolverInfo().m_numIterations = kSolverIterations;
    gDeactivationTime = kSleepAfter;  // also a Bullet global
    // Only moving bodies refresh their bounds each step; SetPose refreshes a moved static one.
    world->setForceUpdateAllAabbs(false);
    filter.world = this;
    world->getPairCache()->setOverlapFilterCallback(&filter);
    layerMatrix.fill(kAllLayers);
}

DynamicsWorld::DynamicsWorld(btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s,
                             btCollisionConfiguration* c, const PhysicsWorld::Impl* owner)
    : btDiscreteDynamicsWorld(d, b, s, c), owner_(owner) {
    // Replaced the way the base allocated it, so the base destructor frees ours.
    if (m_ownsIslandManager) {
        m_islandManager->~btSimulationIslandManager();
        btAlignedFree(m_islandManager);
    }
    m_islandManager = new (btAlignedAlloc(sizeof(TouchIslands), 16)) TouchIslands();
    m_ownsIslandManager = true;
}

// Bullet pads every moving body's bounds by gContactBreakingThreshold (2 cm) so that a pair is
// found while it can hold contact points. A pair keeps points only within the smaller of its two
// shapes' own reaches (2% of their size: 5 mm for a marble of radius 0.25), so padding each body
// by min(2 cm, its own reach) still finds every such pair, and fewer that can hold none.
void DynamicsWorld::updateAabbs() {
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* o = m_collisionObjects[i];
        if (m_forceUpdateAllAabbs || o->isActive()) UpdateBounds(o, owner_->SlotOf(o).boundsPad);
    }
}

// Bullet's updateSingleAabb with `pad` in place of the global threshold.
void DynamicsWorld::UpdateBounds(btCollisionObject* o, btScalar pad) {
    btVector3 lo, hi;
    o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
    if (getDispatchInfo().m_useContinuous && o->getInternalType() == btCollisionObject::CO_RIGID_BODY &&
        !o->isStaticOrKinematicObject()) {
        btVector3 lo2, hi2;  // also cover where the body is heading in this step
        o->getCollisionShape()->getAabb(o->getInterpolationWorldTransform(), lo2, hi2);
        lo.setMin(lo2);
        hi.setMax(hi2);
    }
    const btVector3 reach(pad, pad, pad);
    lo -= reach;
    hi += reach;
    // Bullet's own guard: a moving body with absurd bounds leaves the simulation.
    if (o->isStaticObject() || (hi - lo).length2() < btScalar(1e12))
        getBroadphase()->setAabb(o->getBroadphaseHandle(), lo, hi, m_dispatcher1);
    else
        o->setActivationState(DISABLE_SIMULATION);
}

// Same as Bullet's own, except that only manifolds with contact points join islands.
void TouchIslands::updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) {
    btCollisionObjectArray& objects = world->getCollisionObjectArray();
    int index = 0;
    for (int i = 0; i < objects.size(); ++i) {
        btCollisionObject* o = objects[i];
        if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
        o->setCompanionId(-1);
        o->setHitFraction(1.0f);
    }
    initUnionFind(index);
    const int count = dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        if (m->getNumContacts() > 0 && a->mergesSimulationIslands() && b->mergesSimulationIslands())
            getUnionFind().unite(a->getIslandTag(), b->getIslandTag());
    }
}

PhysicsWorld::Impl::~Impl() {
    for (BodySlot& s : slots) RemoveFromWorld(s);
    slots.clear();
}

BodySlot* PhysicsWorld::Impl::Find(BodyId id) {
    if (!id || id.slot >= slots.size()) return nullptr;
    BodySlot& s = slots[id.slot];
    return s.alive && s.generation == id.generation ? &s : nullptr;
}

const BodySlot* PhysicsWorld::Impl::Find(BodyId id) const {
    return const_cast<Impl*>(this)->Find(id);
}

BodyId PhysicsWorld::Impl::IdOf(const btCollisionObject* o) const {
    const uint32_t index = static_cast<uint32_t>(o->getUserIndex());
    return {index, slots[index].generation};
}

void PhysicsWorld::Impl::AddToWorld(BodySlot& s) {
    if (!s.alive || !s.enabled || s.inWorld || !s.body) return;
    // Every proxy passes the group test; PairFilter alone decides which pairs exist.
    world->addRigidBody(&*s.body, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    s.inWorld = true;
}

void PhysicsWorld::Impl::RemoveFromWorld(BodySlot& s) {
    if (!s.inWorld) return;
    world->removeRigidBody(&*s.body);
    s.inWorld = false;
}

void PhysicsWorld::Impl::ReleaseShape(BodySlot& s) {
    for (const ShapeKey& k : s.keys) shapes.Release(k);
    s.keys.clear();
}

// Acquires the new leaves before releasing the old ones, so an unchanged size is not rebuilt.
void PhysicsWorld::Impl::BuildShape(BodySlot& s) {
    std::vector<ShapeKey>& old = scratchKeys;
    old.assign(s.keys.begin(), s.keys.end());
    s.keys.clear();
    btCollisionShape* root = shapes.Empty();
    const bool single = s.shapes.size() == 1 && s.shapes[0].center == glm::vec3(0.0f);
    if (single) {
        s.keys.push_back(ScaledKey(s.shapes[0], s.scale));
        root = shapes.Acquire(s.keys[0]);
    } else if (!s.shapes.empty()) {
        if (!s.compound) s.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(s.shapes.size()));
        while (int n = s.compound->getNumChildShapes()) s.compound->removeChildShapeByIndex(n - 1);
        for (const ShapeDesc& d : s.shapes) {
            s.keys.push_back(ScaledKey(d, s.scale));
            const glm::vec3 c = Finite(d.center) ? d.center * s.scale : glm::vec3(0.0f);
            btTransform local(btQuaternion::getIdentity(), ToBt(c));
            s.compound->addChildShape(local, shapes.Acquire(s.keys.back()));
        }
        root = s.compound.get();
    }
    for (const ShapeKey& k : old) shapes.Release(k);
    s.body->setCollisionShape(root);
    s.boundsPad = std::min(gContactBreakingThreshold, root->getContactBreakingThreshold(gContactBreakingThreshold));
    float smallest = std::numeric_limits<float>::max();
    for (const ShapeKey& k : s.keys) smallest = std::min(smallest, SmallestExtent(k));
    // A body that moves more than its own smallest size in one step (a marble flung by an
    // explosion) gets a swept test instead of tunnelling; slower ones cost nothing extra.
    const bool ccd = !s.keys.empty();
    s.body->setCcdMotionThreshold(ccd ? smallest : 0.0f);
    s.body->setCcdSweptSphereRadius(ccd ? smallest * 0.4f : 0.0f);
}

void PhysicsWorld::Impl::Rebuild(BodySlot& s) {
    RemoveFromWorld(s);
    BuildShape(s);
    ApplyMassAndFlags(s);
    AddToWorld(s);
}

void PhysicsWorld::Impl::ApplyMassAndFlags(BodySlot& s) {
    btRigidBody& b = *s.body;
    btVector3 inertia(0, 0, 0);
    const bool dynamic = s.motion == Motion::Dynamic;
    if (dynamic) {
        if (s.keys.empty()) inertia = btVector3(1, 1, 1) * (0.1f * s.mass);  // no shape: a small ball's
        else b.getCollisionShape()->calculateLocalInertia(s.mass, inertia);
    }
    b.setMassProps(dynamic ? s.mass : 0.0f, inertia);
    b.updateInertiaTensor();
    int flags = b.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                          btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (s.motion == Motion::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b.setCollisionFlags(flags);
    int bodyFlags = s.useGravity ? b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY : b.getFlags() | BT_DISABLE_WORLD_GRAVITY;
    // With equal inertia on every axis (a marble) the gyroscopic torque w x Iw is zero; Bullet
    // would still solve for it each step.
    const bool isotropic = inertia.x() == inertia.y() && inertia.y() == inertia.z();
    bodyFlags = isotropic ? bodyFlags & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY
                          : bodyFlags | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
    b.setFlags(bodyFlags);
    b.setGravity(dynamic && s.useGravity ? world->getGravity() : btVector3(0, 0, 0));
    b.forceActivationState(s.motion == Motion::Kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    b.setDeactivationTime(0);
}

// Our drag divides the velocity by (1 + drag·dt) each step; Bullet multiplies it by
// (1 - damping)^dt, so damping = 1 - (1 + drag·dt)^(-1/dt).
void PhysicsWorld::Impl::ApplyDamping(BodySlot& s) {
    const float dt = dampingStep;
    auto convert = [dt](float drag) {
        return drag > 0.0f ? 1.0f - std::pow(1.0f + drag * dt, -1.0f / dt) : 0.0f;
    };
    s.body->setDamping(convert(s.drag), convert(s.angularDrag));
}

// ---- PhysicsWorld: bodies ------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) { SetGravity(gravity_); }
PhysicsWorld::~PhysicsWorld() = default;

BodyId PhysicsWorld::CreateBody(const BodyDesc& d, std::span<const ShapeDesc> shapes) {
    Impl& w = *impl_;
    uint32_t index;
    if (!w.freeSlots.empty()) {
        index = w.freeSlots.back();
        w.freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(w.slots.size());
        w.slots.emplace_back();
    }
    BodySlot& s = w.slots[index];
    if (s.generation == 0) s.generation = 1;
    s.alive = true;
    s.enabled = true;
    s.motion = d.motion;
    s.trigger = d.trigger;
    s.useGravity = d.useGravity;
    s.layer = d.layer < kLayerCount ? d.layer : 0;
    s.group = d.group;
    s.mass = PositiveOr(d.mass, 1.0f);
    s.drag = NonNegative(d.drag);
    s.angularDrag = NonNegative(d.angularDrag);
    s.userData = d.userData;
    s.scale = Finite(d.scale) ? d.scale : glm::vec3(1.0f);
    s.shapes.assign(shapes.begin(), shapes.end());

    const glm::vec3 pos = Finite(d.position) ? d.position : glm::vec3(0.0f);
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, w.shapes.Empty());
    info.m_startWorldTransform = btTransform(ToBt(SafeRotation(d.rotation)), ToBt(pos));
    info.m_friction = NonNegative(d.friction);
    info.m_rollingFriction = NonNegative(d.rollingFriction);
    info.m_spinningFriction = NonNegative(d.rollingFriction);
    info.m_restitution = NonNegative(d.restitution);
    s.body.emplace(info);
    s.body->setUserIndex(static_cast<int>(index));
    s.body->setSleepingThresholds(kSleepLinear, kSleepAngular);
    w.BuildShape(s);
    w.ApplyMassAndFlags(s);
    w.ApplyDamping(s);
    if (s.motion == Motion::Dynamic) {
        if (Finite(d.velocity)) s.body->setLinearVelocity(ToBt(d.velocity));
        if (Finite(d.angularVelocity)) s.body->setAngularVelocity(ToBt(d.angularVelocity));
    }
    w.AddToWorld(s);
    ++liveBodies_;
    return {index, s.generation};
}

void PhysicsWorld::DestroyBody(BodyId id) {
    BodySlot* s = impl_->Find(id);
    if (!s) return;
    impl_->RemoveFromWorld(*s);
    s->body.reset();
    impl_->ReleaseShape(*s);
    s->alive = false;
    --liveBodies_;
    // A slot whose generation would wrap is retired, so an old id can never match again.
    if (s->generation == std::numeric_limits<uint32_t>::max()) return;
    ++s->generation;
    impl_->freeSlots.push_back(id.slot);
}

bool PhysicsWorld::Valid(BodyId id) const { return impl_->Find(id) != nullptr; }

void PhysicsWorld::SetEnabled(BodyId id, bool enabled) {
    BodySlot* s = impl_->Find(id);
    if (!s || s->enabled == enabled) return;
    s->enabled = enabled;
    if (enabled) impl_->AddToWorld(*s);
    else impl_->RemoveFromWorld(*s);
}

bool PhysicsWorld::Enabled(BodyId id) const {
    const BodySlot* s = impl_->Find(id);
    return s && s->enabled;
}

// Shape, motion, trigger and layer changes re-insert the body: cached contact algorithms
// depend on the shapes, and existing broadphase pairs were filtered under the old settings.
void PhysicsWorld::SetShapes(BodyId id, std::span<const ShapeDesc> shapes, glm::vec3 scale) {
    BodySlot* s = impl_->Find(id);
    if (!s) return;
    s->shapes.assign(shapes.begin(), shapes.end());
    if (Finite(scale)) s->scale = scale;
    impl_->Rebuild(*s);
}

void PhysicsWorld::SetScale(BodyId id, glm::vec3 scale) {
    BodySlot* s = impl_->Find(id);
    if (!s || !Finite(scale) || s->scale == scale) return;
    s->scale = scale;
    impl_->Rebuild(*s);
}

glm::vec3 PhysicsWorld::Scale(BodyId id) const {
    const BodySlot* s = impl_->Find(id);
    return s ? s->scale : glm::vec3(1.0f);
}

void PhysicsWorld::SetMotion(BodyId id, Motion motion) {
    BodySlot* s = impl_->Find(id);
    if (!s || s->motion == motion) return;
    impl_->RemoveFromWorld(*s);
    s->motion = motion;
    impl_->ApplyMassAndFlags(*s);
    impl_->AddToWorld(*s);
}

Motion PhysicsWorld::GetMotion(BodyId id) const {
    const BodySlot* s = impl_->Find(id);
    return s ? s->motion : Motion::Static;
}

void PhysicsWorld::SetMass(BodyId id, float kg) {
    BodySlot* s = impl_->Find(id);
    if (!s || !(kg > 0.0f) || !std::isfinite(kg)) return;
    s->mass = kg;
    if (s->motion == Motion::Dynamic) impl_->ApplyMassAndFlags(*s);
}

float PhysicsWorld::Mass(BodyId id) const {
    const BodySlot* s = impl_->Find(id);
    return s ? s->mass : 0.0f;
}

void PhysicsWorld::SetTrigger(BodyId id, bool trigger) {
    BodySlot* s = impl_->Find(id);
    if (!s || s->trigger == trigger) return;
    impl_->RemoveFromWorld(*s);
    s->trigger = trigger;
    impl_->ApplyMassAndFlags(*s);
    impl_->AddToWorld(*s);
}

bool PhysicsWorld::IsTrigger(BodyId id) const {
    const BodySlot* s = impl_->Find(id);
    return s && s->trigger;
}

void PhysicsWorld::SetLayer(BodyId id, uint8_t layer) {
    BodySlot* s = impl_->Find(id);
    if (!s || layer >= kLayerCount || s->layer == layer) return;
    impl_->RemoveFromWorld(*s);
    s->layer = layer;
    impl_->AddToWorld(*s);
}

uint8_t PhysicsWorld::Layer(BodyId id) const {
    const BodySlot* s = impl_->Find(id);
    return s ? s->layer : 0;
}

void PhysicsWorld::SetUseGravity(BodyId id, bool on) {
    BodySlot* s = impl_->Find(id);
    if (!s || s->useGravity == on) return;
    s->useGravity = on;
    btRigidBody& b = *s->body;
    b.setFlags(on ? b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY : b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    const bool pulled = on && s->motion == Motion::Dynamic;
    b.setGravity(pulled ? impl_->world->getGravity() : btVector3(0, 0, 0));
    if (pulled) b.activate(true);
}

bool PhysicsWorld::UseGravity(BodyId id) const {
    const BodySlot* s = impl_->Find(id);
    return s && s->useGravity;
}

void PhysicsWorld::SetDrag(BodyId id, float drag, float angularDrag) {
    BodySlot* s = impl_->Find(id);
    if (!s) return;
    s->drag = NonNegative(drag);
    s->angularDrag = NonNegative(angularDrag);
    impl_->ApplyDamping(*s);
}

uint64_t PhysicsWorld::UserData(BodyId id) const {
    const BodySlot* s = impl_->Find(id);
    return s ? s->userData : 0;
}

uint64_t PhysicsWorld::ShapeUserData(ShapeRef ref) const {
    const BodySlot* s = impl_->Find(ref.body);
    return s && ref.shape < s->shapes.size() ? s->shapes[ref.shape].userData : 0;
}

void PhysicsWorld::SetGravity(glm::vec3 g) {
    if (!Finite(g)) return;
    gravity_ = g;
    impl_->world->setGravity(ToBt(g));
}

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
    Impl& w = *impl_;
    if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return;
    const uint32_t before = w.layerMatrix[a];
    auto set = [&](int row, int bit) {
        if (collide) w.layerMatrix[row] |= 1u << bit;
        else w.layerMatrix[row] &= ~(1u << bit);
    };
    set(a, b);
    set(b, a);
    if (w.layerMatrix[a] == before) return;
    // Rare (set-up time): re-insert everything so existing pairs obey the new matrix.
    for (BodySlot& s : w.slots) w.RemoveFromWorld(s);
    for (BodySlot& s : w.slots) w.AddToWorld(s);
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return false;
    return (impl_->layerMatrix[a] >> b) & 1u;
}

uint32_t PhysicsWorld::LayerCollisionMask(int layer) const {
    return layer >= 0 && layer < kLayerCount ? impl_->layerMatrix[layer] : 0u;
}

}  // namespace magnetar
