/*
 * Draws small scenes into a hidden window and checks the pixels read back or the frame's
 * statistics. Shapes are mostly white or pure colours on black, so a test can find them by the
 * centre of the lit pixels or compare a pixel exactly. One renderer serves all the tests of a
 * suite, so settings such as the sky have to be put back after use.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "gl_fixture.hpp"

namespace magnetar {
namespace {

// The scale applies first and the translation second, so the position is not scaled.
glm::mat4 At(glm::vec3 p, float scale = 1.0f) { return glm::scale(glm::translate(glm::mat4(1), p), glm::vec3(scale)); }

const glm::vec4 kWhite{1, 1, 1, 1};
// Without lighting a pixel carries exactly the colour passed in, which the exact colour
// comparisons need.
constexpr DrawStyle kUnlit{false, false};

using RendererHandedness = GlTest;

TEST_F(RendererHandedness, WorldAxesLandWhereTheScreenMathsSays) {
    const CameraPose camera;  // at the origin looking along +Z
    // Must equal the lens inside GlTest::Render, or the computed positions would not match the
    // picture.
    const Lens lens{60.0f, 0.3f, 100.0f};
    const glm::vec2 centre = glm::vec2(size()) * 0.5f;
    struct Case {
        const char* what;
        glm::vec3 position;
        glm::vec2 side;  // expected sign of the offset from the centre
    };
    const Case cases[] = {
        {"+X is right", {2, 0, 10}, {1, 0}},
        {"-X is left", {-2, 0, 10}, {-1, 0}},
        {"+Y is up", {0, 2, 10}, {0, 1}},
        {"-Y is down", {0, -2, 10}, {0, -1}},
    };
    for (const Case& c : cases) {
        // Meshes and sphere impostors are placed by different drawing paths, so each direction is
        // checked with both.
        for (bool impostor : {false, true}) {
            const auto px = Render(camera, [&](Renderer& r) {
                if (impostor) r.DrawSphere(c.position, 0.5f, kWhite, kUnlit);
                else r.DrawMesh(r.FindMesh("box"), At(c.position), kWhite, kUnlit);
            });
            const glm::vec2 seen = Centroid(px);
            const glm::vec2 expected(WorldToScreen(camera, lens, glm::vec2(size()), c.position));
            ASSERT_NE(seen, glm::vec2(-1)) << c.what << (impostor ? " (sphere)" : " (box)");
            // For +X, a point 2 across and 10 ahead lies about 48 * 2 / (10 * 0.577) = 16.6 pixels
            // from the centre of a 96-pixel view.
            EXPECT_NEAR(seen.x, expected.x, 1.5f) << c.what;
            EXPECT_NEAR(seen.y, expected.y, 1.5f) << c.what;
            // Comparing with WorldToScreen alone would pass if both it and the drawing were
            // mirrored. This fixed direction catches that.
            EXPECT_GT(glm::dot(seen - centre, c.side), 5.0f) << c.what;
        }
    }
}

TEST_F(RendererHandedness, AheadIsVisibleAndBehindIsNot) {
    const CameraPose camera;
    const auto ahead = Render(camera, [](Renderer& r) { r.DrawMesh(r.FindMesh("box"), At({0, 0, 5}), kWhite, kUnlit); });
    // A point behind the camera has a negative depth, and dividing by it would put a mirrored
    // image on screen unless it is clipped. Both drawing paths must leave the frame black.
    const auto behind = Render(camera, [](Renderer& r) {
        r.DrawMesh(r.FindMesh("box"), At({0, 0, -5}), kWhite, kUnlit);
        r.DrawSphere({0, 0, -5}, 0.5f, kWhite, kUnlit);
    });
    EXPECT_NE(Centroid(ahead), glm::vec2(-1));
    EXPECT_EQ(Centroid(behind), glm::vec2(-1));
}

TEST_F(RendererHandedness, SingleSidedShapesShowTheirFrontFaces) {
    // A camera looking along +Z sees a quad's documented front (-Z); one looking down sees a plane's top.
    const auto quad = Render(CameraPose{}, [](Renderer& r) { r.DrawMesh(r.FindMesh("quad"), At({0, 0, 5}), kWhite, kUnlit); });
    // This camera stands beyond the quad and is turned round to face it from the same distance of
    // 5. The quad is in view but shows its back, so nothing may appear.
    const auto quadBack = Render(CameraPose{{0, 0, 10}, glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0))},
                                 [](Renderer& r) { r.DrawMesh(r.FindMesh("quad"), At({0, 0, 5}), kWhite, kUnlit); });
    // A positive turn of 90 degrees about X takes +Z to -Y, which is straight down.
    const CameraPose down{{0, 5, 0}, glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0))};
    const auto plane = Render(down, [](Renderer& r) { r.DrawMesh(r.FindMesh("plane"), At({0, 0, 0}, 0.1f), kWhite, kUnlit); });
    EXPECT_NE(Centroid(quad), glm::vec2(-1));
    EXPECT_EQ(Centroid(quadBack), glm::vec2(-1));
    EXPECT_NE(Centroid(plane), glm::vec2(-1));
}

using RendererImpostor = GlTest;

TEST_F(RendererImpostor, WritesPerPixelSphereDepthWhenLargeOnScreen) {
    // A unit sphere pushed halfway into a wall whose face is at z = 4: its middle pokes out in
    // front of the wall, while near its rim the surface lies behind the wall.
    const auto px = Render(CameraPose{}, [](Renderer& r) {
        // A unit box scaled to a depth of 10 and centred at z = 9 spans 4 to 14, which puts the
        // wall's face at 4.
        r.DrawMesh(r.FindMesh("box"), glm::scale(glm::translate(glm::mat4(1), {0, 0, 9}), {20, 20, 10}),
                   {1, 0, 0, 1}, kUnlit);
        r.DrawSphere({0, 0, 4.5f}, 1.0f, {0, 1, 0, 1}, kUnlit);
    });
    const Lens lens{60.0f, 0.3f, 100.0f};
    const glm::vec2 view(size());
    const glm::vec3 middle = WorldToScreen(CameraPose{}, lens, view, {0, 0, 3.5f});
    // At x = 0.92 the sphere's surface is at 4.5 - 0.392 = 4.108, just behind the wall, so the
    // wall's red must win. A flat disc with a single depth could not be right both here and in the
    // middle.
    const glm::vec3 rim = WorldToScreen(CameraPose{}, lens, view, {0.92f, 0, 4.5f - std::sqrt(1 - 0.92f * 0.92f)});
    EXPECT_EQ(Pixel(px, int(middle.x), int(middle.y)), glm::ivec3(0, 255, 0));
    EXPECT_EQ(Pixel(px, int(rim.x), int(rim.y)), glm::ivec3(255, 0, 0));
    // Four pixels inward is about 0.2 units, so x is near 0.72 and the surface near 3.81, in front
    // of the wall again. The two surfaces cross at x = 0.866.
    EXPECT_EQ(Pixel(px, int(rim.x) - 4, int(rim.y)), glm::ivec3(0, 255, 0));
}

using RendererSky = GlTest;

TEST_F(RendererSky, GradientRunsFromHorizonUpToTop) {
    SkyGradient sky;
    sky.top = {1, 0, 0};
    sky.horizon = {0, 1, 0};
    sky.bottom = {0, 0, 1};
    sky.exponent = 1;
    renderer().SetSky(sky);
    // Tilting up by 30 degrees with a 60 degree view makes the bottom row look at the horizon and
    // the top row 60 degrees above it.
    const CameraPose up{{0, 0, 0}, glm::angleAxis(glm::radians(-30.0f), glm::vec3(1, 0, 0))};
    const CameraPose down{{0, 0, 0}, glm::angleAxis(glm::radians(60.0f), glm::vec3(1, 0, 0))};
    const auto above = Render(up, [](Renderer&) {}, ClearSettings{true, {}});
    const auto below = Render(down, [](Renderer&) {}, ClearSettings{true, {}});
    // The renderer is shared, so the default sky is restored before other tests draw.
    renderer().SetSky(SkyGradient{});
    const int mid = size().x / 2;
    const glm::ivec3 top = Pixel(above, mid, size().y - 1), low = Pixel(above, mid, 0);
    EXPECT_GT(top.r, 180) << "60 degrees up is mostly the top colour";
    EXPECT_GT(low.g, top.g) << "nearer the horizon is greener";
    EXPECT_GT(Pixel(below, mid, size().y / 2).b, 150) << "below the horizon fades to the bottom colour";
}

using RendererBatching = GlTest;

TEST_F(RendererBatching, SharedMeshAndStyleIsOneInstancedCall) {
    const CameraPose camera{{0, 0, -20}, glm::quat(1, 0, 0, 0)};
    // An empty frame gives the baseline, so the checks below count only what the shapes add and
    // not the cost of the background.
    Render(camera, [](Renderer&) {});
    const FrameStats empty = renderer().stats();
    Render(camera, [](Renderer& r) {
        for (int i = 0; i < 200; ++i)
            r.DrawMesh(r.FindMesh("box"), At({float(i % 20) - 10, float(i / 20) - 5, 0}, 0.4f),
                       {0.1f * float(i % 10), 0.5f, 1, 1});
    });
    const FrameStats boxes = renderer().stats();
    EXPECT_EQ(boxes.drawCalls, empty.drawCalls + 1);
    EXPECT_EQ(boxes.instances, empty.instances + 200);
    // A box has 12 triangles, so 200 of them add 2400.
    EXPECT_EQ(boxes.triangles, empty.triangles + 200 * 12);

    Render(camera, [](Renderer& r) {
        for (int i = 0; i < 5000; ++i) r.DrawSphere({float(i % 100) * 0.2f - 10, float(i / 100) * 0.2f - 5, 0}, 0.1f, kWhite);
        // The three boxes share a mesh but differ in style: unlit, lit by default, and blended
        // because of the 0.5 alpha. None of them can join another's batch.
        r.DrawMesh(r.FindMesh("box"), At({0, 0, 0}), kWhite, kUnlit);
        r.DrawMesh(r.FindMesh("box"), At({1, 0, 0}), kWhite);
        r.DrawMesh(r.FindMesh("box"), At({2, 0, 0}), {1, 1, 1, 0.5f});
    });
    const FrameStats mixed = renderer().stats();
    // One call for the (small on screen) marbles, and one per box style (unlit, lit, blended).
    EXPECT_EQ(mixed.drawCalls, empty.drawCalls + 4);
    EXPECT_EQ(mixed.instances, empty.instances + 5003);
}

TEST_F(RendererBatching, RejectsBrokenCustomMeshesAndUnknownNames) {
    MeshData bad = MakeBox();
    // The index points far past the box's vertices. AddMesh must refuse it and return 0, the
    // handle that also stands for an unknown name.
    bad.indices[0] = 1000000;
    EXPECT_EQ(renderer().AddMesh("broken", bad), 0u);
    EXPECT_EQ(renderer().FindMesh("no-such-mesh"), 0u);
    EXPECT_NE(renderer().AddMesh("mybox", MakeBox()), 0u);
    // Registering other geometry under a known name keeps the handle, so code that already holds
    // it can go on using it.
    EXPECT_EQ(renderer().FindMesh("mybox"), renderer().AddMesh("mybox", MakeCone()));
    // Drawing with a missing mesh is ignored rather than crashing.
    Render(CameraPose{}, [](Renderer& r) { r.DrawMesh(0, glm::mat4(1), kWhite); r.DrawMesh(12345, glm::mat4(1), kWhite); });
}

}  // namespace
}  // namespace magnetar
