// PhysicsWorld: the step, in named stages, and the pair rules it runs under.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/physics/bullet_internal.hpp"

namespace magnetar {

bool PhysicsWorld::Impl::Meets(const BodySlot& a, const BodySlot& b) const {
    if (!((layerMatrix[a.layer] >> b.layer) & 1u)) return false;
    if (a.group != 0 && a.group == b.group) return false;
    // A trigger reports only when a body (kinematic or dynamic) is involved; static scenery
    // resting in a static trigger never fires.
    if (a.trigger || b.trigger) return a.motion != Motion::Static || b.motion != Motion::Static;
    return a.motion == Motion::Dynamic || b.motion == Motion::Dynamic;
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    return world->Meets(world->SlotOf(o0), world->SlotOf(o1));
}

// Every manifold touching a trigger with a point at or inside the surface is an overlapping
// pair; compound children are told apart by the point's shape index.
void PhysicsWorld::Impl::CollectTriggerPairs(std::vector<TriggerPair>& out) const {
    out.clear();
    const int count = dispatcher->getNumManifolds();
    btPersistentManifold* const* manifolds = dispatcher->getInternalManifoldPointer();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold& m = *manifolds[i];
        // Triggers carry no-contact-response; checking the flag first skips the slot lookups
        // for the thousands of ordinary contacts.
        const int flags = m.getBody0()->getCollisionFlags() | m.getBody1()->getCollisionFlags();
        if (!(flags & btCollisionObject::CF_NO_CONTACT_RESPONSE) || m.getNumContacts() == 0) continue;
        const BodySlot& s0 = SlotOf(m.getBody0());
        const BodySlot& s1 = SlotOf(m.getBody1());
        auto part = [](const BodySlot& s, int index) {
            return index > 0 && static_cast<std::size_t>(index) < s.shapes.size() ? static_cast<uint32_t>(index) : 0u;
        };
        for (int p = 0; p < m.getNumContacts(); ++p) {
            const btManifoldPoint& pt = m.getContactPoint(p);
            if (pt.getDistance() > 0.0f) continue;
            ShapeRef a{IdOf(m.getBody0()), part(s0, pt.m_index0)};
            ShapeRef b{IdOf(m.getBody1()), part(s1, pt.m_index1)};
            if (b < a) std::swap(a, b);
            out.push_back({a, b});
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

void PhysicsWorld::Impl::RefreshBounds() {
    if (!boundsStale) return;
    world->updateAabbs();
    boundsStale = false;
}

WorldStats PhysicsWorld::Stats() const {
    const Impl& w = *impl_;
    WorldStats st;
    st.bodies = static_cast<std::size_t>(w.world->getNumCollisionObjects());
    for (const BodySlot& s : w.slots)
        if (s.inWorld && s.motion == Motion::Dynamic && s.body->isActive()) ++st.awake;
    st.pairs = static_cast<std::size_t>(w.world->getPairCache()->getNumOverlappingPairs());
    const int count = w.dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const int points = w.dispatcher->getManifoldByIndexInternal(i)->getNumContacts();
        st.manifolds += points > 0 ? 1 : 0;
        st.contacts += static_cast<std::size_t>(points);
    }
    return st;
}

void PhysicsWorld::Step(float seconds) {
    Impl& w = *impl_;
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) return;
    if (seconds != w.dampingStep) {
        w.dampingStep = seconds;
        for (BodySlot& s : w.slots)
            if (s.alive) w.ApplyDamping(s);
    }
    // 1. integrate and solve: one step of exactly `seconds`, no sub-steps, no interpolation.
    w.world->stepSimulation(seconds, 0, seconds);
    // 2. moved bounds are refreshed by the first query before the next step (RefreshBounds); the
    // next step recomputes them anyway, so a frame without queries skips that pass.
    w.boundsStale = true;
    // 3. trigger pairs that did not exist after the previous step are this step's enters.
    w.CollectTriggerPairs(w.current);
    enters_.clear();
    std::set_difference(w.current.begin(), w.current.end(), w.previous.begin(), w.previous.end(),
                        std::back_inserter(enters_));
    w.current.swap(w.previous);
    ++steps_;
}

}  // namespace magnetar
