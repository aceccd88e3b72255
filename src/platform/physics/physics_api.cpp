// The Physics query and settings functions, and the module's install function.
#include <array>
#include <string>

#include "platform/core/engine.hpp"
#include "platform/data/loader.hpp"
#include "platform/physics/physics.hpp"

namespace magnetar {
namespace {

// Holds the gravity and layer matrix shared by every scene's physics, and routes queries to the
// active scene's system. The setters store a value first and then forward it to each live
// PhysicsSystem; a system built later picks up the stored values because its constructor calls
// ApplySettings. Queries keep no state here and report nothing found when there is no active
// system.
struct Settings {
    Vec3 gravity{0.0f, -9.81f, 0.0f};
    // Bit b of row a is set while layers a and b collide. Both halves of the matrix are kept
    // equal, so either row can answer for a pair.
    std::array<uint32_t, kLayerCount> collide = [] {
        std::array<uint32_t, kLayerCount> rows{};
        rows.fill(kAllLayers);
        return rows;
    }();
};

Settings& Current() {
    static Settings s;
    return s;
}

PhysicsSystem* ActiveSystem() {
    Engine* e = Engine::Current();
    return e ? e->scene().GetSystem<PhysicsSystem>() : nullptr;
}

}  // namespace

std::string ObjectPath(const GameObject& go);  // collider.cpp

// Walks the tree depth first with an explicit stack; children are pushed before the checks, so a
// `continue` skips only this object's report, not its subtree.
void CheckTriggerListeners(GameObject& root, LoadContext& ctx) {
    std::vector<GameObject*> todo{&root};
    while (!todo.empty()) {
        GameObject* go = todo.back();
        todo.pop_back();
        for (Transform* child : go->transform().children()) todo.push_back(&child->gameObject());
        const Component* listener = nullptr;
        for (const auto& c : go->components())
            if (c->type().hooks & kHookOnTriggerEnter) listener = c.get();
        if (!listener || go->GetComponent<Collider>()) continue;
        // Deliver also calls listeners on the object of the body a collider is attached to, so
        // colliders further down are enough here.
        if (go->GetComponent<Rigidbody>() && !go->GetComponentsInChildren<Collider>(true).empty()) continue;
        ctx.Fail("a collider beside the trigger listener " + listener->type().name + " (object \"" + ObjectPath(*go) +
                 "\"), or a Rigidbody with colliders below it");
    }
}

void InstallPhysics(Engine& engine) {
    Register<Rigidbody, SphereCollider, BoxCollider, CapsuleCollider>();
    AddTreeCheck(&CheckTriggerListeners);
    engine.AddSystemFactory([](Scene& s) { s.AddSystem(std::make_unique<PhysicsSystem>()); });
}

namespace Physics {

std::vector<Collider*> OverlapSphere(Vec3 center, float radius, uint32_t layerMask, bool includeTriggers) {
    std::vector<Collider*> out;
    if (PhysicsSystem* s = ActiveSystem()) s->OverlapSphere(center, radius, layerMask, includeTriggers, out);
    return out;
}

bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask, bool includeTriggers) {
    PhysicsSystem* s = ActiveSystem();
    if (!s) return false;
    const auto found = s->Raycast(origin, direction, maxDistance, layerMask, includeTriggers);
    // On a miss the caller's `hit` keeps its old contents.
    if (found) hit = *found;
    return found.has_value();
}

bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, bool includeTriggers) {
    RaycastHit ignored;
    return Raycast(origin, direction, ignored, maxDistance, layerMask, includeTriggers);
}

void IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return;
    auto& rows = Current().collide;
    if (ignore) {
        // Both rows change together: ignoring layers 3 and 5 clears bit 5 of row 3 and bit 3 of
        // row 5.
        rows[a] &= ~(1u << b);
        rows[b] &= ~(1u << a);
    } else {
        rows[a] |= 1u << b;
        rows[b] |= 1u << a;
    }
    PhysicsSystem::ForEach([&](PhysicsSystem& s) { s.world().SetLayersCollide(a, b, !ignore); });
}

bool GetIgnoreLayerCollision(int a, int b) {
    if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return false;
    return !((Current().collide[a] >> b) & 1u);
}

void SetGravity(Vec3 g) {
    Current().gravity = g;
    PhysicsSystem::ForEach([&](PhysicsSystem& s) { s.world().SetGravity(g); });
}

Vec3 gravity() { return Current().gravity; }

void ApplySettings(PhysicsWorld& world) {
    const Settings& s = Current();
    world.SetGravity(s.gravity);
    // Starting b at a visits each unordered pair once, the diagonal included. Only ignored pairs
    // are sent, so a pair already switched off in `world` is not switched back on.
    for (int a = 0; a < kLayerCount; ++a)
        for (int b = a; b < kLayerCount; ++b)
            if (!((s.collide[a] >> b) & 1u)) world.SetLayersCollide(a, b, false);
}

}  // namespace Physics
}  // namespace magnetar
