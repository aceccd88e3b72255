// Rigidbody component: forces and sleep go straight to the world; fields are synced each step.
#include "platform/physics/rigidbody.hpp"

#include <cmath>
#include <string>

#include "platform/core/game_object.hpp"
#include "platform/physics/physics_system.hpp"

namespace magnetar {

// Passes Rigidbody calls on to the physics system held in `link_`, which OnEnable joins and
// OnDisable or destruction leaves. Force and sleep calls do nothing without that link; with it,
// they push edited fields to the world before acting on the body, then pull back results that take
// effect at once.
std::string ObjectPath(const GameObject& go);  // collider.cpp

Rigidbody::~Rigidbody() {
    if (link_.system) link_.system->Remove(*this);
}

void Rigidbody::OnEnable() {
    // With no system for this object, the component stays unlinked and later force calls are
    // ignored.
    if (PhysicsSystem* s = PhysicsSystem::Of(gameObject())) s->Add(*this);
}

void Rigidbody::OnDisable() {
    if (link_.system) link_.system->Remove(*this);
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    PhysicsSystem* s = link_.system;
    if (!s || isKinematic) return;
    s->Push(*this);  // a velocity or mass set just before must count
    s->world().AddForce(link_.body, force, mode);
    // These modes change the velocity immediately: from rest, 6 N·s on 2 kg gives 3 units/s.
    // Without the pull, `velocity` would still read 0. The other modes act during the next step,
    // so there is nothing to fetch yet.
    if (mode == ForceMode::Impulse || mode == ForceMode::VelocityChange) s->Pull(*this);
}

void Rigidbody::AddExplosionForce(float power, Vec3 center, float radius, float upwardsModifier, ForceMode mode) {
    PhysicsSystem* s = link_.system;
    if (!s || isKinematic) return;
    s->Push(*this);
    s->world().AddExplosionForce(link_.body, power, center, radius, upwardsModifier, mode);
    if (mode == ForceMode::Impulse || mode == ForceMode::VelocityChange) s->Pull(*this);
}

void Rigidbody::Sleep() {
    PhysicsSystem* s = link_.system;
    if (!s) return;
    // Pending edits go first, so that a velocity set just before does not arrive after the body
    // was put to sleep.
    s->Push(*this);
    s->world().Sleep(link_.body);
    s->Pull(*this);
}

void Rigidbody::WakeUp() {
    if (link_.system) link_.system->world().WakeUp(link_.body);
}

bool Rigidbody::IsSleeping() const { return link_.system && link_.system->world().IsSleeping(link_.body); }

void Rigidbody::Validate(LoadContext& ctx) const {
    auto require = [&](bool ok, const char* expectation) {
        if (!ok) ctx.Fail(std::string(expectation) + " (object \"" + ObjectPath(gameObject()) + "\", Rigidbody)");
    };
    // The finite test matters because infinity would pass the comparison alone. Zero is refused
    // here but accepted for both drags.
    require(std::isfinite(mass) && mass > 0.0f, "a mass above 0");
    require(std::isfinite(drag) && drag >= 0.0f, "a drag of at least 0");
    require(std::isfinite(angularDrag) && angularDrag >= 0.0f, "an angular drag of at least 0");
}

}  // namespace magnetar
