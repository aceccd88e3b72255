// Vector and rotation maths in the engine's conventions: left-handed, +X right, +Y up, +Z forward,
// Euler angles in degrees applied Z, then X, then Y.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace magnetar {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// RGBA colour, components 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

namespace math {

inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr float kDeg2Rad = 0.017453292519943295f;
inline constexpr float kRad2Deg = 57.29577951308232f;

inline Quat Identity() { return Quat(1, 0, 0, 0); }

/// Rotation from Euler degrees, applied Z first, then X, then Y.
Quat Euler(Vec3 degrees);
inline Quat Euler(float x, float y, float z) { return Euler(Vec3(x, y, z)); }
/// Euler degrees (each 0..360) that Euler() maps back to the same rotation.
Vec3 ToEuler(Quat q);
Quat AngleAxis(float degrees, Vec3 axis);
/// Rotation whose +Z looks along `forward` with +Y as close to `up` as possible; identity for a zero direction.
Quat LookRotation(Vec3 forward, Vec3 up = kUp);
/// Angle in degrees between two rotations (0..180).
float Angle(Quat a, Quat b);
/// True when two rotations are the same to within float noise (q and -q are the same rotation).
bool SameRotation(Quat a, Quat b);
Quat Slerp(Quat a, Quat b, float t);       ///< t clamped to 0..1
Quat RotateTowards(Quat from, Quat to, float maxDegrees);
Vec3 Lerp(Vec3 a, Vec3 b, float t);        ///< t clamped to 0..1
Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t);
float Lerp(float a, float b, float t);     ///< t clamped to 0..1
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDistance);
float MoveTowards(float current, float target, float maxDelta);
float Distance(Vec3 a, Vec3 b);
float Clamp(float v, float lo, float hi);
int Clamp(int v, int lo, int hi);
float Clamp01(float v);
/// The unit vector of v, or zero for a (near) zero vector.
Vec3 Normalized(Vec3 v);
/// Angle in degrees between two directions (0..180); 0 when either is zero.
float AngleBetween(Vec3 a, Vec3 b);
float InverseLerp(float a, float b, float v);
Color Lerp(Color a, Color b, float t);

}  // namespace math
}  // namespace magnetar
