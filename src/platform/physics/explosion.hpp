// The explosion push as a plain function, so the rule can be read and tested apart from Bullet.
#pragma once

#include <glm/glm.hpp>

namespace magnetar {

/// The vector an explosion applies to a body at `bodyPosition` (its centre of mass), to be used
/// with the caller's force mode. `power` is the value at the centre, `radius` in units,
/// `upwardsModifier` in units. Zero when the body is at or beyond the radius. See explosion.cpp.
glm::vec3 ExplosionPush(glm::vec3 bodyPosition, float power, glm::vec3 center, float radius,
                        float upwardsModifier);

}  // namespace magnetar
