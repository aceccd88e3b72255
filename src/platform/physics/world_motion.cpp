// PhysicsWorld: poses, velocities, forces and sleep.
#include <cmath>

#include "platform/physics/bullet_internal.hpp"
#include "platform/physics/explosion.hpp"

namespace magnetar {

Pose PhysicsWorld::GetPose(BodyId id) const {
    const BodySlot* s = impl_->Find(id);
    // An unknown id yields a default Pose, which a caller cannot tell from a real one by the value
    // alone.
    if (!s) return {};
    const btTransform& t = s->body->getWorldTransform();
    return {ToGlm(t.getOrigin()), ToGlm(t.getRotation())};
}

void PhysicsWorld::SetPose(BodyId id, const Pose& pose, bool teleport) {
    BodySlot* s = impl_->Find(id);
    // Only the position can reject the call; the rotation goes through SafeRotation below instead.
    if (!s || !Finite(pose.position)) return;
    btRigidBody& b = *s->body;
    const btTransform t(ToBt(SafeRotation(pose.rotation)), ToBt(pose.position));
    b.setWorldTransform(t);
    // A kinematic body keeps its last pose as the interpolation start, so Bullet derives the
    // velocity it pushes with from the move.
    if (s->motion != Motion::Kinematic || teleport) b.setInterpolationWorldTransform(t);
    if (s->motion == Motion::Dynamic) b.activate(true);
    // Gives the broadphase the moved box at once instead of at the next step. A body outside the
    // world has no box there to update.
    if (s->inWorld) impl_->world->updateSingleAabb(&b);
}

glm::vec3 PhysicsWorld::Velocity(BodyId id) const {
    const BodySlot* s = impl_->Find(id);
    return s ? ToGlm(s->body->getLinearVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::SetVelocity(BodyId id, glm::vec3 v) {
    BodySlot* s = impl_->Find(id);
    if (!s || s->motion != Motion::Dynamic || !Finite(v)) return;
    s->body->setLinearVelocity(ToBt(v));
    // Bullet does not integrate a sleeping body, so without waking it the new velocity would have
    // no effect.
    s->body->activate(true);
}

glm::vec3 PhysicsWorld::AngularVelocity(BodyId id) const {
    const BodySlot* s = impl_->Find(id);
    return s ? ToGlm(s->body->getAngularVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::SetAngularVelocity(BodyId id, glm::vec3 w) {
    BodySlot* s = impl_->Find(id);
    if (!s || s->motion != Motion::Dynamic || !Finite(w)) return;
    s->body->setAngularVelocity(ToBt(w));
    s->body->activate(true);
}

void PhysicsWorld::AddForce(BodyId id, glm::vec3 f, ForceMode mode) {
    BodySlot* s = impl_->Find(id);
    // Static and kinematic bodies ignore forces here, and one NaN component drops the whole
    // request before it can spread into the solver.
    if (!s || s->motion != Motion::Dynamic || !Finite(f)) return;
    btRigidBody& b = *s->body;
    b.activate(true);
    switch (mode) {
    case ForceMode::Force: b.applyCentralForce(ToBt(f)); break;
    // Bullet multiplies force by inverse mass, so scaling by mass first cancels it: an
    // acceleration of 2 on mass 3 becomes a force of 6.
    case ForceMode::Acceleration: b.applyCentralForce(ToBt(f * s->mass)); break;
    // Changes velocity at once by f divided by mass, whereas the two force cases above accumulate
    // until the step integrates them over its duration.
    case ForceMode::Impulse: b.applyCentralImpulse(ToBt(f)); break;
    // Adds straight to the velocity, so mass plays no part.
    case ForceMode::VelocityChange: b.setLinearVelocity(b.getLinearVelocity() + ToBt(f)); break;
    }
}

void PhysicsWorld::AddExplosionForce(BodyId id, float power, glm::vec3 center, float radius,
                                     float upwardsModifier, ForceMode mode) {
    const BodySlot* s = impl_->Find(id);
    if (!s || s->motion != Motion::Dynamic) return;
    const glm::vec3 push = ExplosionPush(GetPose(id).position, power, center, radius, upwardsModifier);
    // AddForce wakes the body even for a zero vector, so a zero push is dropped here and a
    // sleeping body out of reach stays asleep.
    if (push != glm::vec3(0.0f)) AddForce(id, push, mode);
}

void PhysicsWorld::Sleep(BodyId id) {
    BodySlot* s = impl_->Find(id);
    if (!s || s->motion != Motion::Dynamic) return;
    btRigidBody& b = *s->body;
    // Velocities and pending forces are cleared before the state changes, so the body does not
    // resume its old motion when it is woken later.
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    b.clearForces();
    b.setActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::WakeUp(BodyId id) {
    BodySlot* s = impl_->Find(id);
    if (s && s->motion == Motion::Dynamic) s->body->activate(true);
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
    const BodySlot* s = impl_->Find(id);
    // Static, kinematic and unknown bodies report false, even though they may not be moving.
    return s && s->motion == Motion::Dynamic && s->body->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace magnetar
