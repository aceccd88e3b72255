// Rotation conversions and interpolation helpers.
#include "platform/core/math.hpp"

#include <algorithm>
#include <cmath>

namespace magnetar::math {

// Converts between Euler angles, axis and angle, directions and quaternions, and blends or steps
// values towards a target. Normalized returns zero for tiny vectors, and LookRotation and
// AngleBetween test for that zero. Angle treats nearly equal rotations as equal, which
// RotateTowards uses to finish exactly on its target.
Quat AngleAxis(float degrees, Vec3 axis) { return glm::angleAxis(degrees * kDeg2Rad, Normalized(axis)); }

Quat Euler(Vec3 d) {
    // The rightmost factor acts first. ToEuler's formulas depend on this order, so change both
    // together.
    return AngleAxis(d.y, kUp) * AngleAxis(d.x, kRight) * AngleAxis(d.z, kForward);
}

static float Wrap360(float deg) {
    float w = std::fmod(deg, 360.0f);
    if (w < 0) w += 360.0f;
    // Folds noise just below a full turn to zero: -0.0001 wraps to 359.9999 and then becomes 0.
    if (w >= 359.9995f) w = 0;
    return w;
}

Vec3 ToEuler(Quat q) {
    // R = Ry * Rx * Rz; glm matrices are indexed [column][row].
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // Rounding can push the matrix entry slightly past 1, where asin would return NaN.
    float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Near vertical the cosine of the pitch vanishes and both atan2 calls lose their meaning. The
    // limit is about 0.26 degrees from straight up or down.
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {  // looking straight up or down: fold the roll into the yaw
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = Normalized(forward);
    if (f == Vec3(0)) return Identity();
    Vec3 r = glm::cross(up, f);
    if (glm::dot(r, r) < 1e-12f) {  // up parallel to forward: any perpendicular will do
        // Picks an axis well away from f. Looking straight up, |f.y| is 1, so kForward is used and
        // r becomes (-1, 0, 0).
        r = glm::cross(std::abs(f.y) < 0.9f ? kUp : kForward, f);
        if (glm::dot(r, r) < 1e-12f) r = glm::cross(kRight, f);
    }
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

float Angle(Quat a, Quat b) {
    // q and -q are the same rotation, hence the absolute value. The cap keeps acos in range.
    float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    // acos magnifies rounding near 1, so angles under roughly 0.16 degrees count as 0.
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * kRad2Deg;
}

bool SameRotation(Quat a, Quat b) { return std::abs(glm::dot(glm::normalize(a), glm::normalize(b))) > 1.0f - 1e-6f; }

Quat Slerp(Quat a, Quat b, float t) { return glm::normalize(glm::slerp(a, b, Clamp01(t))); }

Quat RotateTowards(Quat from, Quat to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle <= 0) return to;
    // Turns by a share of the angle: 90 degrees apart with a limit of 30 gives t = 1/3.
    return glm::normalize(glm::slerp(from, to, std::min(1.0f, maxDegrees / angle)));
}

Vec3 Lerp(Vec3 a, Vec3 b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDistance) {
    Vec3 d = target - current;
    float len = glm::length(d);
    // Prevents overshoot; the zero test avoids a division by zero even if maxDistance is negative.
    if (len <= maxDistance || len == 0.0f) return target;
    return current + d / len * maxDistance;
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float Distance(Vec3 a, Vec3 b) { return glm::length(b - a); }
// If lo exceeds hi, lo wins: Clamp(5, 10, 0) gives 10.
float Clamp(float v, float lo, float hi) { return std::max(lo, std::min(hi, v)); }
int Clamp(int v, int lo, int hi) { return std::max(lo, std::min(hi, v)); }
float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

Vec3 Normalized(Vec3 v) {
    float len2 = glm::dot(v, v);
    return len2 < 1e-20f ? Vec3(0) : v / std::sqrt(len2);
}

float AngleBetween(Vec3 a, Vec3 b) {
    Vec3 na = Normalized(a), nb = Normalized(b);
    if (na == Vec3(0) || nb == Vec3(0)) return 0;
    return std::acos(Clamp(glm::dot(na, nb), -1.0f, 1.0f)) * kRad2Deg;
}

// Bounds may run downwards: a = 10, b = 0, v = 2.5 gives 0.75.
float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }

Color Lerp(Color a, Color b, float t) {
    t = Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace magnetar::math
