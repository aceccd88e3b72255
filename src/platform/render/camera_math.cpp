/*
 * Builds GL view and projection matrices from a camera pose and lens, and converts points between
 * world and pixels directly, without those matrices. Both routes take the field of view from
 * TanHalfFov, so they agree as long as the projection's aspect equals the viewport's width over
 * height. The pixel functions work in left-handed camera space with +Z forward; only ViewMatrix
 * mirrors Z.
 */
#include "platform/render/camera_math.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace magnetar {
namespace {

constexpr float kMinDepth = 1e-6f;

float SafeAspect(glm::vec2 size) { return size.y > 0 ? size.x / size.y : 1.0f; }

float TanHalfFov(const Lens& lens) {
    // The clamp keeps the tangent positive and finite, as callers divide by it; 60 degrees gives
    // tan(30) = 0.577.
    const float fov = std::clamp(lens.fieldOfView, 0.01f, 179.0f);
    return std::tan(glm::radians(fov) * 0.5f);
}

}  // namespace

glm::mat4 ViewMatrix(const CameraPose& pose) {
    // Camera-local space is left-handed like the world; mirroring Z gives GL's eye space.
    const glm::mat4 worldToLocal =
        glm::mat4_cast(glm::conjugate(glm::normalize(pose.rotation))) * glm::translate(glm::mat4(1), -pose.position);
    return glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * worldToLocal;
}

glm::mat4 ProjectionMatrix(const Lens& lens, float aspect) {
    const float nearClip = std::max(lens.nearClip, 1e-4f);
    // Far must stay beyond near, because the projection divides by their difference.
    const float farClip = std::max(lens.farClip, nearClip * 1.001f);
    return glm::perspective(2.0f * std::atan(TanHalfFov(lens)), aspect > 0 ? aspect : 1.0f, nearClip, farClip);
}

glm::vec3 WorldToScreen(const CameraPose& pose, const Lens& lens, glm::vec2 size, glm::vec3 world) {
    const glm::vec3 local = glm::conjugate(glm::normalize(pose.rotation)) * (world - pose.position);
    const float t = TanHalfFov(lens);
    // A point in the camera plane has no projection; keep it finite rather than dividing by zero.
    const float z = std::abs(local.z) < kMinDepth ? (local.z < 0 ? -kMinDepth : kMinDepth) : local.z;
    const float ndcX = local.x / (z * t * SafeAspect(size));
    const float ndcY = local.y / (z * t);
    // Returns the true depth, not the nudged z, so ScreenToWorld can undo the conversion.
    return {(ndcX + 1.0f) * 0.5f * size.x, (ndcY + 1.0f) * 0.5f * size.y, local.z};
}

glm::vec3 ScreenToWorld(const CameraPose& pose, const Lens& lens, glm::vec2 size, glm::vec3 screen) {
    const float ndcX = size.x > 0 ? screen.x / size.x * 2.0f - 1.0f : 0.0f;
    const float ndcY = size.y > 0 ? screen.y / size.y * 2.0f - 1.0f : 0.0f;
    const float t = TanHalfFov(lens);
    // With a 90 degree lens t is 1, so the right edge of a square viewport at depth 5 gives x = 5.
    const glm::vec3 local{ndcX * screen.z * t * SafeAspect(size), ndcY * screen.z * t, screen.z};
    return pose.position + glm::normalize(pose.rotation) * local;
}

}  // namespace magnetar
