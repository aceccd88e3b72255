// PhysicsWorld: ray cast and sphere overlap.
#include <algorithm>
#include <cmath>

#include "platform/physics/bullet_internal.hpp"

namespace magnetar {
namespace {

bool Accepts(const BodySlot& s, uint32_t layerMask, bool includeTriggers) {
    // Layer 3 is accepted when bit 3 of the mask (value 8) is set. The layer must stay below 32,
    // as a wider shift of a 32-bit value is undefined.
    return ((layerMask >> s.layer) & 1u) && (includeTriggers || !s.trigger);
}

struct ClosestRay final : btCollisionWorld::ClosestRayResultCallback {
    ClosestRay(const PhysicsWorld::Impl& w, const btVector3& from, const btVector3& to, uint32_t mask, bool triggers)
        : ClosestRayResultCallback(from, to), world(w), layerMask(mask), includeTriggers(triggers) {}

    // Replaces Bullet's own group and mask test entirely, so the layer mask and trigger flag alone
    // decide which bodies the ray can meet.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return Accepts(world.SlotOf(o), layerMask, includeTriggers);
    }
    // Called only for a hit nearer than the best so far, so the last call names the winner.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const btCollisionWorld::LocalShapeInfo* info = r.m_localShapeInfo;
        // For a compound shape Bullet passes the child index in m_triangleIndex. Plain shapes may
        // come with no info at all, and they count as part 0.
        shape = info && info->m_triangleIndex > 0 ? static_cast<uint32_t>(info->m_triangleIndex) : 0u;
        // The base class stores the object, normal and fraction; the shrinking fraction is what
        // keeps farther hits from being reported later.
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }

    const PhysicsWorld::Impl& world;
    uint32_t layerMask;
    bool includeTriggers;
    uint32_t shape = 0;
};

struct SphereContacts final : btCollisionWorld::ContactResultCallback {
    SphereContacts(const PhysicsWorld::Impl& w, const btCollisionObject& q, std::vector<ShapeRef>& o,
                   uint32_t mask, bool triggers)
        : world(w), query(q), out(o), layerMask(mask), includeTriggers(triggers) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // The query object is no body of the world, so it is ruled out before SlotOf is asked
        // about it.
        return o != &query && Accepts(world.SlotOf(o), layerMask, includeTriggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet also reports points that are close but still apart; only a distance of zero or
        // less counts as touching.
        if (cp.getDistance() > 0.0f) return 0;
        // Bullet may pass the query as either side of the pair, so the other body and its index
        // are picked by identity.
        const bool queryFirst = w0->getCollisionObject() == &query;
        const btCollisionObject* other = queryFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        const int index = queryFirst ? index1 : index0;
        const BodySlot& s = world.SlotOf(other);
        // The sign is tested before the cast, since a negative index would turn into a huge
        // unsigned number. Anything out of range becomes part 0.
        const uint32_t part = index > 0 && static_cast<std::size_t>(index) < s.shapes.size() ? index : 0u;
        out.push_back({world.IdOf(other), part});
        return 0;
    }

    const PhysicsWorld::Impl& world;
    const btCollisionObject& query;
    std::vector<ShapeRef>& out;
    uint32_t layerMask;
    bool includeTriggers;
};

}  // namespace

std::optional<RayHit> PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                            uint32_t layerMask, bool includeTriggers) const {
    const float len = glm::length(direction);
    // Written as a negated comparison so that a NaN distance is refused along with zero and
    // negative ones. Infinity passes and is clamped below.
    if (!Finite(origin) || !std::isfinite(len) || len < 1e-6f || !(maxDistance > 0.0f)) return std::nullopt;
    // An unbounded ray is clamped: Bullet needs an end point, and nothing lives this far out.
    const float reach = std::min(maxDistance, 1e5f);
    const glm::vec3 dir = direction / len;
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * reach);
    // After a step the broadphase boxes may lag behind the bodies, so they must be brought up to
    // date before the ray is tested against them.
    impl_->RefreshBounds();
    ClosestRay cb(*impl_, from, to, layerMask, includeTriggers);
    impl_->world->rayTest(from, to, cb);
    if (!cb.hasHit()) return std::nullopt;
    RayHit hit;
    hit.shape = {impl_->IdOf(cb.m_collisionObject), cb.shape};
    hit.point = ToGlm(cb.m_hitPointWorld);
    hit.normal = ToGlm(cb.m_hitNormalWorld.normalized());
    // The fraction runs from 0 to 1 along the clamped ray: 0.2 of a reach of 50 is a distance of
    // 10, whatever the length of the direction passed in.
    hit.distance = cb.m_closestHitFraction * reach;
    return hit;
}

void PhysicsWorld::OverlapSphere(glm::vec3 center, float radius, std::vector<ShapeRef>& out,
                                 uint32_t layerMask, bool includeTriggers) const {
    // Cleared before the checks, so bad input gives an empty list and not the results of an
    // earlier call.
    out.clear();
    if (!Finite(center) || !std::isfinite(radius) || radius < 0.0f) return;
    // The query object keeps only a raw pointer to this sphere, so both must live until
    // contactTest returns. Radius 0 is allowed and becomes the smallest sphere.
    btSphereShape sphere(std::max(radius, kMinShapeSize));
    btCollisionObject query;
    query.setCollisionShape(&sphere);
    query.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    impl_->RefreshBounds();
    SphereContacts cb(*impl_, query, out, layerMask, includeTriggers);
    impl_->world->contactTest(&query, cb);
    // One pair can yield several contact points and so repeated entries. std::unique removes only
    // neighbours, hence the sort, which also makes the order independent of Bullet's.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace magnetar
