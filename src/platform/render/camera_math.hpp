// Camera maths as pure functions: view/projection in GL conventions, world <-> screen pixels.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace magnetar {

/// Where a camera is and where it looks: `rotation` turns +Z into the camera's forward.
struct CameraPose {
    glm::vec3 position{0, 0, 0};
    glm::quat rotation{1, 0, 0, 0};
};

/// Perspective lens. Field of view is vertical, in degrees; clip distances in world units.
struct Lens {
    float fieldOfView = 60.0f;
    float nearClip = 0.3f;
    float farClip = 1000.0f;
};

/// World (left-handed, +Z forward) to GL eye space (right-handed, looking down -Z).
glm::mat4 ViewMatrix(const CameraPose& pose);
/// GL clip space for a viewport of the given width/height ratio.
glm::mat4 ProjectionMatrix(const Lens& lens, float aspect);

/// World point to screen: x, y in pixels from the bottom-left of a viewport of `size` pixels,
/// z = distance along the camera's forward (negative behind the camera).
glm::vec3 WorldToScreen(const CameraPose& pose, const Lens& lens, glm::vec2 size, glm::vec3 world);
/// Inverse of WorldToScreen: the world point under pixel (x, y) at forward distance z.
glm::vec3 ScreenToWorld(const CameraPose& pose, const Lens& lens, glm::vec2 size, glm::vec3 screen);

}  // namespace magnetar
