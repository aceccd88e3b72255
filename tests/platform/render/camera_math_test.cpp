/*
 * Checks the camera conversions against hand-worked points, against each other and against the
 * matrices used for drawing. Screen points are pixels from the bottom-left corner with the
 * distance ahead of the camera as z. The round trip alone could hide an error made in both
 * directions, so the known points pin down the axes and the matrix test ties the same convention
 * to what the GPU would draw.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/render/camera_math.hpp"

namespace magnetar {
namespace {

constexpr float kEps = 1e-3f;

void ExpectNear(glm::vec3 a, glm::vec3 b, float eps, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

TEST(CameraMath, ScreenToWorldAndBackTable) {
    const glm::vec2 size(540, 960);
    const Lens lens{60.0f, 0.3f, 1000.0f};
    const CameraPose poses[] = {
        {{0, 0, 0}, glm::quat(1, 0, 0, 0)},
        {{3, 8, -10}, glm::angleAxis(glm::radians(25.0f), glm::vec3(1, 0, 0))},  // looking down at the track
        {{-2, 1, 4}, glm::angleAxis(glm::radians(-70.0f), glm::normalize(glm::vec3(0.3f, 1, 0.2f)))},
    };
    const glm::vec2 pixels[] = {{270, 480}, {0, 0}, {540, 0}, {0, 960}, {540, 960}, {100, 700}};
    // The depths run from the near plane itself to just inside the far plane at 1000.
    const float depths[] = {0.3f, 1.0f, 12.5f, 999.0f};
    for (const CameraPose& pose : poses)
        for (glm::vec2 px : pixels)
            for (float z : depths) {
                const glm::vec3 world = ScreenToWorld(pose, lens, size, {px, z});
                const glm::vec3 back = WorldToScreen(pose, lens, size, world);
                // The tolerance grows with depth because float error does: 0.001 up to a depth of
                // 1, but about 1 at a depth of 999.
                ExpectNear(back, {px, z}, kEps * std::max(1.0f, z), "pixel " + std::to_string(px.x) + "," +
                                                                   std::to_string(px.y) + " z " + std::to_string(z));
            }
}

TEST(CameraMath, KnownPointsOfAnUnrotatedCamera) {
    const glm::vec2 size(540, 960);
    const Lens lens{90.0f, 0.1f, 100.0f};  // tan(45deg) = 1: the top edge at depth z is z units up
    const CameraPose pose{{1, 2, 3}, glm::quat(1, 0, 0, 0)};
    const float aspect = 540.0f / 960.0f;
    struct Case {
        glm::vec3 world, screen;
    };
    // The camera stands at (1, 2, 3), so z = 13 is 10 ahead. The view is then 10 units from centre
    // to top and 10 * 0.5625 = 5.625 from centre to side, which puts x = 6.625 at pixel 540.
    const Case cases[] = {
        {{1, 2, 13}, {270, 480, 10}},                  // straight ahead
        {{1, 12, 13}, {270, 960, 10}},                 // top edge
        {{1 + 10 * aspect, 2, 13}, {540, 480, 10}},    // +X is to the right
        {{1 - 10 * aspect, -8, 13}, {0, 0, 10}},       // bottom-left corner is the origin
        {{1, 2, -7}, {270, 480, -10}},                 // behind: negative depth
    };
    for (const Case& c : cases) ExpectNear(WorldToScreen(pose, lens, size, c.world), c.screen, kEps, "case");
}

TEST(CameraMath, GpuMatricesAgreeWithScreenMaths) {
    const glm::vec2 size(300, 500);
    const Lens lens{50.0f, 0.5f, 200.0f};
    const CameraPose pose{{2, 5, -6}, glm::angleAxis(glm::radians(30.0f), glm::normalize(glm::vec3(1, 0.5f, 0)))};
    const glm::mat4 vp = ProjectionMatrix(lens, size.x / size.y) * ViewMatrix(pose);
    for (glm::vec3 screen : {glm::vec3(150, 250, 10), glm::vec3(10, 480, 3), glm::vec3(290, 20, 150)}) {
        // Takes a pixel into the world and back through the matrices, dividing by w to get
        // coordinates from -1 to 1. An x of 0 there maps to pixel 150 of 300.
        const glm::vec4 clip = vp * glm::vec4(ScreenToWorld(pose, lens, size, screen), 1);
        const glm::vec3 ndc = glm::vec3(clip) / clip.w;
        EXPECT_NEAR((ndc.x + 1) * 0.5f * size.x, screen.x, 0.01f);
        EXPECT_NEAR((ndc.y + 1) * 0.5f * size.y, screen.y, 0.01f);
        EXPECT_GT(ndc.z, -1.0f);
        EXPECT_LT(ndc.z, 1.0f);
    }
}

TEST(CameraMath, DegenerateInputStaysFinite) {
    const CameraPose pose;
    const Lens lens{0.0f, 0.0f, 0.0f};
    // With a view of no size and a point at depth zero, each division could have a zero divisor.
    // Only x and y are checked here.
    const glm::vec3 s = WorldToScreen(pose, lens, {0, 0}, {1, 1, 0});
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
    const glm::mat4 p = ProjectionMatrix(lens, 0.0f);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(p[i][j]));
}

}  // namespace
}  // namespace magnetar
