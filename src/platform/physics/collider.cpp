// Collider components: joining and leaving the scene's physics, and load-time checks.
#include "platform/physics/collider.hpp"

#include <cmath>
#include <string>

#include "platform/core/game_object.hpp"
#include "platform/physics/physics_system.hpp"

namespace magnetar {
namespace {

// NaN would fail the comparison by itself, but positive infinity needs the isfinite test. Zero is
// accepted.
bool NonNegative(float v) { return std::isfinite(v) && v >= 0.0f; }

}  // namespace

// Walks up from the object and puts each ancestor's name in front, giving a path such as
// "Level/Ramp/Edge" with the root first.
std::string ObjectPath(const GameObject& go) {
    std::string path = go.name;
    for (const Transform* t = go.transform().parent(); t; t = t->parent()) path = t->gameObject().name + "/" + path;
    return path;
}

Collider::~Collider() {
    // Covers a collider destroyed while still in the world. The derived part is already gone here,
    // so Remove() must not call Shape(), which is pure virtual at this level.
    if (link_.system) link_.system->Remove(*this);
}

// Gives nullptr while the collider is out of the world, even if an ancestor carries a Rigidbody.
Rigidbody* Collider::attachedRigidbody() const { return link_.system ? link_.attached.Get() : nullptr; }

void Collider::OnEnable() {
    // Without a physics system for this object the collider simply stays unlinked, and OnDisable()
    // then has nothing to undo.
    if (PhysicsSystem* s = PhysicsSystem::Of(gameObject())) s->Add(*this);
}

void Collider::OnDisable() {
    if (link_.system) link_.system->Remove(*this);
}

void Collider::Require(bool ok, LoadContext& ctx, const char* expectation) const {
    // The expectation is a noun phrase that opens the message, followed by the object's path and
    // the component type.
    if (!ok) ctx.Fail(std::string(expectation) + " (object \"" + ObjectPath(gameObject()) + "\", " + type().name + ")");
}

void SphereCollider::Validate(LoadContext& ctx) const {
    Require(NonNegative(radius), ctx, "a radius of at least 0");
}

void BoxCollider::Validate(LoadContext& ctx) const {
    Require(NonNegative(size.x) && NonNegative(size.y) && NonNegative(size.z), ctx, "a size of at least 0 on every axis");
}

void CapsuleCollider::Validate(LoadContext& ctx) const {
    Require(NonNegative(radius), ctx, "a radius of at least 0");
    Require(NonNegative(height), ctx, "a height of at least 0");
    // The direction is a plain int from the data, so a value such as 3 has to be refused here.
    Require(direction >= 0 && direction <= 2, ctx, "a direction of 0 (X), 1 (Y) or 2 (Z)");
}

}  // namespace magnetar
