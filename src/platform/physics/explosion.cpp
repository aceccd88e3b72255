// Explosion push: the falloff rule written once.
#include "platform/physics/explosion.hpp"

#include <cmath>

namespace magnetar {

// With p = body position (centre of mass, i.e. the body origin), c = explosion centre,
// r = radius, P = power, u = upwards modifier, up = (0, 1, 0):
//
//   d         = |p - c|                      falloff distance, measured to the body position
//   c'        = c - u * up                   centre lowered by the modifier, used for direction only
//   dir       = (p - c') / |p - c'|          (+Y when p == c')
//   magnitude = P * (1 - d / r)  for d < r,  0 for d >= r
//   push      = magnitude * dir
//
// r == 0 means no falloff: full power at any distance. r < 0, or a non-finite input, pushes nothing.
// The body position is used rather than the closest point of its shape: marbles are small, and
// the result then depends on the pose alone, which keeps the table in the tests exact.
glm::vec3 ExplosionPush(glm::vec3 p, float power, glm::vec3 c, float r, float u) {
    const glm::vec3 zero(0.0f);
    if (!(r >= 0.0f) || !std::isfinite(r) || !std::isfinite(power) || !std::isfinite(u)) return zero;
    const float d = glm::length(p - c);
    if (!std::isfinite(d)) return zero;
    float falloff = 1.0f;
    if (r > 0.0f) {
        if (d >= r) return zero;
        falloff = 1.0f - d / r;
    }
    const glm::vec3 lowered = c - glm::vec3(0.0f, u, 0.0f);
    const glm::vec3 away = p - lowered;
    const float len = glm::length(away);
    const glm::vec3 dir = len > 1e-6f ? away / len : glm::vec3(0.0f, 1.0f, 0.0f);
    return dir * (power * falloff);
}

}  // namespace magnetar
