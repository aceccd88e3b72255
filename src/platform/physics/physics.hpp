// The physics surface game code includes: colliders, rigid bodies, scene queries and settings.
#pragma once

#include <limits>
#include <vector>

#include "platform/physics/collider.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/physics/rigidbody.hpp"

namespace magnetar {

class Engine;

/// Registers the physics component types and gives every scene of `engine` a PhysicsSystem.
void InstallPhysics(Engine& engine);

/// A load check for the tree under `root` (inactive objects included): fails through `ctx`,
/// naming the object, when a component listens for trigger enters (overrides OnTriggerEnter)
/// on an object that could never hear one: no collider of its own, and no rigid body with
/// colliders below it.
void CheckTriggerListeners(GameObject& root, LoadContext& ctx);

/// Queries and settings on the active scene's physics. Results are colliders in a fixed order
/// (by body, then shape), so the same scene gives the same answer every run. Queries see
/// colliders where the last fixed step left them. Pointers are valid for the current call only.
namespace Physics {

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

std::vector<Collider*> OverlapSphere(Vec3 center, float radius, uint32_t layerMask = kAllLayers,
                                     bool includeTriggers = true);
bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
             uint32_t layerMask = kAllLayers, bool includeTriggers = true);
bool Raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity, uint32_t layerMask = kAllLayers,
             bool includeTriggers = true);

/// Whether objects on layers a and b (0..31) pass through each other and never trigger.
/// Applies to every scene, now and later.
void IgnoreLayerCollision(int a, int b, bool ignore = true);
bool GetIgnoreLayerCollision(int a, int b);
/// Units/s², for every scene; (0, -9.81, 0) unless changed.
void SetGravity(Vec3 g);
Vec3 gravity();

/// Puts the current settings (gravity, layer matrix) on a new world.
void ApplySettings(PhysicsWorld& world);

}  // namespace Physics
}  // namespace magnetar
