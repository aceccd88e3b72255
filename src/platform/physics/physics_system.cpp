// PhysicsSystem: registration of colliders and bodies, and the four stages of a fixed step.
#include "platform/physics/physics_system.hpp"

#include <algorithm>

#include "platform/core/game_object.hpp"
#include "platform/physics/physics.hpp"

namespace magnetar {
namespace {

std::vector<PhysicsSystem*>& LiveSystems() {
    static std::vector<PhysicsSystem*> systems;
    return systems;
}

// Shapes carry a generation-checked handle to their collider, so a stale shape resolves to null.
uint64_t Pack(const Object& o) { return (static_cast<uint64_t>(o.Slot()) << 32) | o.Generation(); }
Object* Unpack(uint64_t v) {
    RefBase r;
    r.slot = static_cast<uint32_t>(v >> 32);
    r.generation = static_cast<uint32_t>(v);
    return r.GetObject();
}

Pose PoseOf(const Transform& t) { return {t.position(), t.rotation()}; }

bool SameShape(const ShapeDesc& a, const ShapeDesc& b) {
    return a.kind == b.kind && a.radius == b.radius && a.halfExtents == b.halfExtents && a.height == b.height &&
           a.axis == b.axis && a.center == b.center;
}

uint8_t LayerOf(const GameObject& go) { return static_cast<uint8_t>(std::clamp(go.layer, 0, kLayerCount - 1)); }

// Unordered removal; `indexOf` reads and writes an item's stored place in the list.
template <class T, class IndexOf>
void SwapRemove(std::vector<T*>& list, T& item, IndexOf indexOf) {
    const int32_t i = indexOf(item);
    if (i < 0 || static_cast<size_t>(i) >= list.size() || list[static_cast<size_t>(i)] != &item) return;
    list[static_cast<size_t>(i)] = list.back();
    indexOf(*list[static_cast<size_t>(i)]) = i;
    list.pop_back();
    indexOf(item) = -1;
}

}  // namespace

PhysicsSystem::PhysicsSystem() {
    Physics::ApplySettings(world_);
    LiveSystems().push_back(this);
}

PhysicsSystem::~PhysicsSystem() {
    OnUnload();
    auto& live = LiveSystems();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void PhysicsSystem::ForEach(const std::function<void(PhysicsSystem&)>& fn) {
    for (PhysicsSystem* s : LiveSystems()) fn(*s);
}

PhysicsSystem* PhysicsSystem::Of(const GameObject& go) { return go.scene().GetSystem<PhysicsSystem>(); }

// Components outlive neither the scene nor this system; cut them loose so their later
// OnDisable calls find nothing to undo.
void PhysicsSystem::OnUnload() {
    unloading_ = true;
    for (Collider* c : colliders_) c->link_ = {};
    for (Rigidbody* rb : bodies_) rb->link_ = {};
    colliders_.clear();
    bodies_.clear();
    pendingAttach_.clear();
}

Collider* PhysicsSystem::ColliderOf(ShapeRef ref) const {
    auto* c = dynamic_cast<Collider*>(Unpack(world_.ShapeUserData(ref)));
    return c && c->link_.system == this ? c : nullptr;
}

// ---- registration -------------------------------------------------------------------------

void PhysicsSystem::Add(Collider& c) {
    if (unloading_ || c.link_.system) return;
    c.link_.system = this;
    c.link_.index = static_cast<int32_t>(colliders_.size());
    colliders_.push_back(&c);
    Attach(c);
}

void PhysicsSystem::Remove(Collider& c) {
    if (c.link_.system != this) return;
    Detach(c);
    SwapRemove(colliders_, c, [](Collider& x) -> int32_t& { return x.link_.index; });
    c.link_ = {};
}

BodyDesc PhysicsSystem::DescFor(const Collider& c, const Rigidbody* attached) const {
    const Transform& t = c.transform();
    BodyDesc d;
    d.motion = attached ? Motion::Kinematic : Motion::Static;
    d.position = t.position();
    d.rotation = t.rotation();
    d.scale = c.link_.scale;
    d.trigger = c.isTrigger;
    d.layer = LayerOf(c.gameObject());
    d.group = attached ? attached->link_.group : 0;
    d.userData = Pack(c);
    return d;
}

// The nearest Rigidbody in the world on this object or above decides how the collider moves.
void PhysicsSystem::Attach(Collider& c) {
    Rigidbody* rb = nullptr;
    for (const Transform* t = &c.transform(); t && !rb; t = t->parent()) {
        Rigidbody* r = t->gameObject().GetComponent<Rigidbody>();
        if (r && r->link_.system == this) rb = r;
    }
    Collider::Link& L = c.link_;
    L.attached = rb;
    L.hadAttached = rb != nullptr;
    L.shape = c.Shape();
    L.trigger = c.isTrigger;
    L.layer = c.gameObject().layer;
    L.scale = c.transform().lossyScale();
    L.seen = c.transform().WorldStamp();
    if (rb && &rb->gameObject() == &c.gameObject() && !c.isTrigger) {
        L.owner = rb;
        rb->link_.shapesDirty = true;
        if (!batching_) RebuildShapes(*rb);
        return;
    }
    ShapeDesc s = L.shape;
    s.userData = Pack(c);
    L.body = world_.CreateBody(DescFor(c, rb), s);
}

void PhysicsSystem::Detach(Collider& c) {
    Collider::Link& L = c.link_;
    world_.DestroyBody(L.body);
    L.body = {};
    Rigidbody* owner = L.owner.Get();
    L.owner = nullptr;
    L.attached = nullptr;
    L.hadAttached = false;
    if (owner && owner->link_.system == this) RebuildShapes(*owner);
}

void PhysicsSystem::Add(Rigidbody& rb) {
    if (unloading_ || rb.link_.system) return;
    Rigidbody::Link& L = rb.link_;
    L.system = this;
    L.index = static_cast<int32_t>(bodies_.size());
    bodies_.push_back(&rb);
    L.group = nextGroup_++;
    if (nextGroup_ == 0) nextGroup_ = 1;  // 0 means "no group"
    const Transform& t = rb.transform();
    L.mass = rb.mass;
    L.useGravity = rb.useGravity;
    L.isKinematic = rb.isKinematic;
    L.drag = rb.drag;
    L.angularDrag = rb.angularDrag;
    L.velocity = rb.velocity;
    L.angularVelocity = rb.angularVelocity;
    L.layer = rb.gameObject().layer;
    L.scale = t.lossyScale();
    L.seen = t.WorldStamp();
    // The colliders below re-decide what they move with; the body is then made once, with its
    // shapes, rather than re-inserted for each of them.
    batching_ = true;
    for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>(true)) {
        if (c->link_.system != this) continue;
        Detach(*c);
        Attach(*c);
    }
    batching_ = false;
    RebuildShapes(rb);
}

BodyDesc PhysicsSystem::DescFor(const Rigidbody& rb) const {
    const Transform& t = rb.transform();
    BodyDesc d;
    d.motion = rb.isKinematic ? Motion::Kinematic : Motion::Dynamic;
    d.position = t.position();
    d.rotation = t.rotation();
    d.scale = rb.link_.scale;
    d.mass = rb.mass;
    d.useGravity = rb.useGravity;
    d.drag = rb.drag;
    d.angularDrag = rb.angularDrag;
    d.layer = LayerOf(rb.gameObject());
    d.group = rb.link_.group;
    d.velocity = rb.velocity;
    d.angularVelocity = rb.angularVelocity;
    d.userData = Pack(rb);
    return d;
}

// Its colliders are taken out now and find their new place (static, or a body further up) at
// the next sync or query: when the whole object is being destroyed they are removed before
// that, and no static body is made only to be thrown away.
void PhysicsSystem::Remove(Rigidbody& rb) {
    if (rb.link_.system != this) return;
    rb.link_.system = nullptr;  // so detaching its own shapes does not rebuild a body about to go
    for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>(true)) {
        if (c->link_.system != this || c->link_.attached.Get() != &rb) continue;
        Detach(*c);
        pendingAttach_.emplace_back(c);
    }
    world_.DestroyBody(rb.link_.body);
    SwapRemove(bodies_, rb, [](Rigidbody& x) -> int32_t& { return x.link_.index; });
    rb.link_ = {};
}

void PhysicsSystem::FlushPendingAttach() {
    if (pendingAttach_.empty()) return;
    for (const Ref<Collider>& r : pendingAttach_) {
        Collider* c = r.Get();
        if (c && c->link_.system == this && !c->link_.body && !c->link_.owner.Get()) Attach(*c);
    }
    pendingAttach_.clear();
}

void PhysicsSystem::RebuildShapes(Rigidbody& rb) {
    scratchShapes_.clear();
    for (const auto& comp : rb.gameObject().components()) {
        auto* c = dynamic_cast<Collider*>(comp.get());
        if (!c || c->link_.system != this || c->link_.owner.Get() != &rb) continue;
        ShapeDesc s = c->link_.shape;
        s.userData = Pack(*c);
        scratchShapes_.push_back(s);
    }
    if (rb.link_.body)
        world_.SetShapes(rb.link_.body, scratchShapes_, rb.link_.scale);
    else
        rb.link_.body = world_.CreateBody(DescFor(rb), scratchShapes_);
    rb.link_.shapesDirty = false;
}

// ---- the fixed step -----------------------------------------------------------------------

void PhysicsSystem::FixedStep(float dt) {
    if (unloading_) return;
    FlushPendingAttach();
    for (size_t i = 0; i < bodies_.size(); ++i) SyncBody(*bodies_[i]);
    for (size_t i = 0; i < colliders_.size(); ++i) SyncCollider(*colliders_[i]);
    world_.Step(dt);
    WriteBack();
    DispatchTriggerEnters();
}

void PhysicsSystem::Push(Rigidbody& rb) {
    Rigidbody::Link& L = rb.link_;
    if (L.system != this) return;
    const BodyId id = L.body;
    if (rb.isKinematic != L.isKinematic) {
        L.isKinematic = rb.isKinematic;
        world_.SetMotion(id, rb.isKinematic ? Motion::Kinematic : Motion::Dynamic);
    }
    if (rb.mass != L.mass) {
        L.mass = rb.mass;
        world_.SetMass(id, rb.mass);  // a broken mass is refused there and the old one kept
    }
    if (rb.useGravity != L.useGravity) {
        L.useGravity = rb.useGravity;
        world_.SetUseGravity(id, rb.useGravity);
    }
    if (rb.drag != L.drag || rb.angularDrag != L.angularDrag) {
        L.drag = rb.drag;
        L.angularDrag = rb.angularDrag;
        world_.SetDrag(id, rb.drag, rb.angularDrag);
    }
    if (rb.gameObject().layer != L.layer) {
        L.layer = rb.gameObject().layer;
        world_.SetLayer(id, LayerOf(rb.gameObject()));
    }
    if (rb.velocity != L.velocity) {
        L.velocity = rb.velocity;
        world_.SetVelocity(id, rb.velocity);
    }
    if (rb.angularVelocity != L.angularVelocity) {
        L.angularVelocity = rb.angularVelocity;
        world_.SetAngularVelocity(id, rb.angularVelocity);
    }
    if (L.shapesDirty) RebuildShapes(rb);
}

void PhysicsSystem::Pull(Rigidbody& rb) {
    Rigidbody::Link& L = rb.link_;
    if (L.system != this || rb.isKinematic) return;
    rb.velocity = L.velocity = world_.Velocity(L.body);
    rb.angularVelocity = L.angularVelocity = world_.AngularVelocity(L.body);
}

// Kinematic bodies move to their transform over the step (pushing on the way); a dynamic body
// whose transform was moved by game code is teleported there.
void PhysicsSystem::SyncBody(Rigidbody& rb) {
    Push(rb);
    Rigidbody::Link& L = rb.link_;
    const Transform& t = rb.transform();
    const uint64_t stamp = t.WorldStamp();
    if (stamp == L.seen) return;
    L.seen = stamp;
    world_.SetPose(L.body, PoseOf(t), !rb.isKinematic);
    const Vec3 scale = t.lossyScale();
    if (scale != L.scale) {
        L.scale = scale;
        world_.SetScale(L.body, scale);
    }
}

void PhysicsSystem::SyncCollider(Collider& c) {
    Collider::Link& L = c.link_;
    if (L.hadAttached) {
        const Rigidbody* a = L.attached.Get();
        if (!a || a->link_.system != this) {  // its body went away without a word
            Detach(c);
            Attach(c);
            return;
        }
    }
    if (c.isTrigger != L.trigger) {  // may move between a body's compound and a body of its own
        Detach(c);
        Attach(c);
        return;
    }
    const ShapeDesc shape = c.Shape();
    if (!SameShape(shape, L.shape)) {
        L.shape = shape;
        if (Rigidbody* owner = L.owner.Get()) {
            RebuildShapes(*owner);
        } else {
            ShapeDesc s = shape;
            s.userData = Pack(c);
            world_.SetShapes(L.body, {&s, 1}, L.scale);
        }
    }
    if (!L.body) return;  // part of a rigid body: it follows that body
    if (c.gameObject().layer != L.layer) {
        L.layer = c.gameObject().layer;
        world_.SetLayer(L.body, LayerOf(c.gameObject()));
    }
    const Transform& t = c.transform();
    const uint64_t stamp = t.WorldStamp();
    if (stamp == L.seen) return;
    L.seen = stamp;
    world_.SetPose(L.body, PoseOf(t));
    const Vec3 scale = t.lossyScale();
    if (scale != L.scale) {
        L.scale = scale;
        world_.SetScale(L.body, scale);
    }
}

void PhysicsSystem::WriteBack() {
    for (Rigidbody* rb : bodies_) {
        Rigidbody::Link& L = rb->link_;
        if (L.isKinematic) continue;
        if (world_.IsSleeping(L.body)) {
            rb->velocity = L.velocity = Vec3(0);
            rb->angularVelocity = L.angularVelocity = Vec3(0);
            continue;
        }
        const Pose p = world_.GetPose(L.body);
        Transform& t = rb->transform();
        t.SetPositionAndRotation(p.position, p.rotation);
        L.seen = t.WorldStamp();
        rb->velocity = L.velocity = world_.Velocity(L.body);
        rb->angularVelocity = L.angularVelocity = world_.AngularVelocity(L.body);
    }
}

// ---- trigger enters -----------------------------------------------------------------------

void PhysicsSystem::DispatchTriggerEnters() {
    enters_.clear();
    for (const TriggerPair& p : world_.TriggerEnters()) {
        Collider* a = ColliderOf(p.a);
        Collider* b = ColliderOf(p.b);
        if (a && b) enters_.push_back({a, b});
    }
    // Callbacks may deactivate, disable or destroy anything: every pair and every call is
    // checked again against the live state first.
    for (size_t i = 0; i < enters_.size(); ++i) {
        Collider* a = enters_[i].a.Get();
        Collider* b = enters_[i].b.Get();
        if (!a || !b) continue;
        Deliver(*a, *b);
        a = enters_[i].a.Get();
        b = enters_[i].b.Get();
        if (a && b) Deliver(*b, *a);
    }
}

void PhysicsSystem::Deliver(Collider& self, Collider& other) {
    const Ref<Collider> selfRef(&self), otherRef(&other);
    auto live = [&] {
        const Collider* s = selfRef.Get();
        const Collider* o = otherRef.Get();
        return s && o && s->link_.system == this && o->link_.system == this &&
               s->gameObject().activeInHierarchy() && o->gameObject().activeInHierarchy() &&
               !s->gameObject().destroyPending() && !o->gameObject().destroyPending();
    };
    if (!live()) return;
    recipients_.clear();
    auto collect = [&](const GameObject& go) {
        for (Component* comp : go.GetComponents<Component>())
            if (comp->type().hooks & kHookOnTriggerEnter) recipients_.emplace_back(comp);
    };
    collect(self.gameObject());
    // As with a collider on a child of a moving body, the body's own object hears it too.
    if (const Rigidbody* rb = self.link_.attached.Get(); rb && &rb->gameObject() != &self.gameObject())
        collect(rb->gameObject());
    // Callbacks cannot start another dispatch (that happens only in FixedStep), so the list is stable.
    for (size_t k = 0; k < recipients_.size(); ++k) {
        if (!live()) return;
        if (Component* comp = recipients_[k].Get()) comp->OnTriggerEnter(*otherRef.Get());
    }
}

// ---- queries ------------------------------------------------------------------------------

void PhysicsSystem::OverlapSphere(Vec3 center, float radius, uint32_t layerMask, bool includeTriggers,
                                  std::vector<Collider*>& out) {
    FlushPendingAttach();
    out.clear();
    std::vector<ShapeRef> hits;
    world_.OverlapSphere(center, radius, hits, layerMask, includeTriggers);
    for (ShapeRef h : hits)
        if (Collider* c = ColliderOf(h)) out.push_back(c);
}

std::optional<RaycastHit> PhysicsSystem::Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                                                 bool includeTriggers) {
    FlushPendingAttach();
    const auto hit = world_.Raycast(origin, direction, maxDistance, layerMask, includeTriggers);
    if (!hit) return std::nullopt;
    Collider* c = ColliderOf(hit->shape);
    if (!c) return std::nullopt;
    return RaycastHit{c, c->attachedRigidbody(), hit->point, hit->normal, hit->distance};
}

}  // namespace magnetar
