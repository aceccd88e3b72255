/*
 * Runs the render components inside a real scene: camera choice, point conversion, material
 * sharing, loading from JSON, and finally drawing. Most tests need no window, because the
 * components and the render system work on scene state alone; only the last one draws, through the
 * GL fixture. The demo scene brings objects of its own, so tests clear them, outrank them or count
 * relative to them. Shared materials and the input screen size live outside the world and outlast
 * it.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "gl_fixture.hpp"
#include "platform/core/game_object.hpp"
#include "platform/data/loader.hpp"
#include "platform/input/input.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/render_system.hpp"
#include "support/test_world.hpp"

namespace magnetar {
namespace {

struct RenderWorld : testing::TestWorld {
    RenderWorld() {
        // Has to come before the scene load, because the scene picks up the render system as it is
        // built.
        InstallRender(engine);
        engine.LoadSceneNow("RenderDemo");  // any scene: it is rebuilt with the render system
    }
    RenderSystem& system() { return *scene().GetSystem<RenderSystem>(); }
    Camera* MakeCamera(const std::string& name, float depth) {
        Camera* c = MakeWith<Camera>(name);
        // The depth is set after the camera has been made, so camera choice must honour a depth
        // that changes later.
        c->depth = depth;
        return c;
    }
    /// Loads objects from JSON text into the scene; returns the error text ("" when fine).
    std::string Load(const std::string& json) {
        Json doc;
        std::string error;
        // Text that does not parse returns here with nothing built. A build error is returned
        // further down, after any roots that were produced have been made live.
        if (!ParseJson(json, "test.json", doc, error)) return error;
        LoadOutcome out = BuildObjects(doc, false, "test.json", scene(), nullptr);
        for (GameObject* root : out.roots) scene().MakeLive(*root);
        return out.error;
    }
};

TEST(RenderCameras, HighestDepthEnabledCameraDrawsAndSwitchingChangesTheView) {
    RenderWorld w;
    // The loaded scene's own cameras would otherwise compete with the ones made below.
    for (Camera* c : w.scene().FindObjectsOfType<Camera>()) c->gameObject().SetActive(false);
    EXPECT_EQ(w.system().ActiveCamera(), nullptr);
    Camera* low = w.MakeCamera("Low", 0);
    Camera* high = w.MakeCamera("High", 5);
    EXPECT_EQ(Camera::main(), high);
    high->SetEnabled(false);
    EXPECT_EQ(Camera::main(), low);
    Camera* tie = w.MakeCamera("Tie", 0);
    EXPECT_EQ(Camera::main(), tie) << "the most recently enabled camera wins a tie";
    high->SetEnabled(true);
    EXPECT_EQ(Camera::main(), high);
    Destroy(&high->gameObject());
    // The check waits for a Step so that the destruction has been carried out. Low and Tie are
    // then left at depth 0, and Tie still wins as the one enabled later.
    w.Step();
    EXPECT_EQ(Camera::main(), tie);
}

TEST(RenderCameras, PointConversionsFollowTheCameraTransform) {
    RenderWorld w;
    // The camera takes its view size from the input state, so this must be set before converting.
    // The expected centre (270, 480) is half of it.
    Input::State().SetScreenSize(540, 960);
    Camera* cam = w.MakeCamera("Cam", 10);
    cam->transform().SetPosition({0, 6, -8});
    cam->transform().SetRotation(math::Euler(30, 0, 0));
    // A point 10 units along the forward direction must land in the centre with depth 10, whatever
    // the camera's position and pitch.
    const Vec3 ahead = cam->transform().position() + cam->transform().forward() * 10.0f;
    const Vec3 centre = cam->WorldToScreenPoint(ahead);
    EXPECT_NEAR(centre.x, 270, 1e-2);
    EXPECT_NEAR(centre.y, 480, 1e-2);
    EXPECT_NEAR(centre.z, 10, 1e-4);
    for (Vec3 screen : {Vec3(0, 0, 5), Vec3(540, 960, 20), Vec3(100, 800, 2)}) {
        const Vec3 back = cam->WorldToScreenPoint(cam->ScreenToWorldPoint(screen));
        EXPECT_NEAR(back.x, screen.x, 1e-2);
        EXPECT_NEAR(back.y, screen.y, 1e-2);
        EXPECT_NEAR(back.z, screen.z, 1e-3);
    }
    // A point to the world's right is right of the centre even with the camera pitched down.
    EXPECT_GT(cam->WorldToScreenPoint(ahead + Vec3(1, 0, 0)).x, 270);
}

TEST(RenderMaterials, SetColorGivesOneObjectItsOwnCopy) {
    RenderWorld w;
    SharedMaterials::Define("TestRed", {Color{1, 0, 0, 1}, true});
    auto* a = w.MakeWith<MeshRenderer>("A");
    auto* b = w.MakeWith<MeshRenderer>("B");
    a->material = b->material = "TestRed";
    // From here on A holds a private copy of the material, while B still looks up TestRed by name.
    a->SetColor({0, 0, 1, 1});
    EXPECT_EQ(a->GetColor(), (Color{0, 0, 1, 1}));
    EXPECT_EQ(b->GetColor(), (Color{1, 0, 0, 1}));
    // Changing the shared material reaches those still sharing it, not the detached copy.
    SharedMaterials::Find("TestRed")->color = {0, 1, 0, 1};
    EXPECT_EQ(b->GetColor(), (Color{0, 1, 0, 1}));
    EXPECT_EQ(a->GetColor(), (Color{0, 0, 1, 1}));
    // A clone of the detached object keeps its own colour.
    GameObject* copy = Instantiate(a->gameObject());
    EXPECT_EQ(copy->GetComponent<MeshRenderer>()->GetColor(), (Color{0, 0, 1, 1}));
    // The material table is global, so without this TestRed would remain defined for later tests.
    SharedMaterials::Clear();
}

TEST(RenderData, SceneFilesSetTheComponentsAndBadValuesAreNamed) {
    RenderWorld w;
    EXPECT_EQ(w.Load(R"({"name": "T", "objects": [
        {"name": "Cam", "components": [{"type": "Camera", "fieldOfView": 45, "depth": 3, "clearFlags": "SolidColor",
                                         "backgroundColor": "#102030"}]},
        {"name": "Ball", "components": [{"type": "MeshRenderer", "mesh": "sphere", "color": "#FF0000", "castShadows": true}]},
        {"name": "Sun", "components": [{"type": "Light", "intensity": 0.8}]},
        {"name": "Sky", "components": [{"type": "Sky", "top": "#0000FF", "fogEnd": 10}]}]})"),
              "");
    Camera* cam = w.scene().Find("Cam")->GetComponent<Camera>();
    EXPECT_EQ(cam->fieldOfView, 45);
    EXPECT_EQ(cam->clearFlags, CameraClearFlags::SolidColor);
    // The demo scene's cameras stay active here; the loaded one is chosen because of its depth of
    // 3.
    EXPECT_EQ(Camera::main(), cam);
    EXPECT_TRUE(w.scene().Find("Ball")->GetComponent<MeshRenderer>()->castShadows);
    EXPECT_EQ(w.system().ActiveSky().top, (Color{0, 0, 1, 1}));
    EXPECT_FLOAT_EQ(w.system().ActiveLight()->intensity, 0.8f);

    // A field of view of zero must be refused, and the message has to give both the file and the
    // field so that a scene author can find the mistake.
    const std::string bad = w.Load(R"({"name": "T", "objects": [
        {"name": "Cam", "components": [{"type": "Camera", "fieldOfView": 0}]}]})");
    EXPECT_NE(bad.find("test.json"), std::string::npos) << bad;
    EXPECT_NE(bad.find("fieldOfView"), std::string::npos) << bad;
    EXPECT_NE(w.Load(R"({"name": "T", "objects": [{"name": "C", "components": [{"type": "Camera", "clearFlags": "Fog"}]}]})"),
              "");
}

TEST(RenderHeadless, RunsTheSceneWithoutOpeningAWindow) {
    // Another test in the same process may already have started SDL video, so the final check
    // applies only if it was off at the start.
    const bool before = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    RenderWorld w;
    auto* r = w.MakeWith<MeshRenderer>("Box");
    w.Step(10);
    // The scene has renderers of its own, so the count is compared with what the scene reports
    // instead of a fixed number.
    EXPECT_EQ(w.system().rendererCount(), w.scene().FindObjectsOfType<MeshRenderer>().size());
    Destroy(&r->gameObject());
    w.Step();
    EXPECT_EQ(w.system().rendererCount(), w.scene().FindObjectsOfType<MeshRenderer>().size());
    if (!before) {
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    }
}

using RenderSystemDraw = GlTest;

TEST_F(RenderSystemDraw, RenderersOfOneMeshAndStyleBatchAndSpheresBecomeImpostors) {
    RenderWorld w;
    // Loops over a copy of the root list, so destroying objects cannot disturb the iteration.
    for (GameObject* root : std::vector<GameObject*>(w.scene().roots())) Destroy(root);
    w.Step();
    Camera* cam = w.MakeCamera("Cam", 0);
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->transform().SetPosition({0, 0, -30});
    for (int i = 0; i < 150; ++i) {
        auto* box = w.MakeWith<MeshRenderer>("Box");
        box->transform().SetPosition({float(i % 15) - 7, float(i / 15) - 5, 0});
        // Three different colours are used on purpose: colour must travel with each instance and
        // not split the batch.
        box->SetColor({float(i % 3) * 0.5f, 0.5f, 1, 1});
        auto* ball = w.MakeWith<MeshRenderer>("Ball");
        ball->mesh = "sphere";
        ball->transform().SetPosition({float(i % 15) - 7, float(i / 15) - 5, 2});
        ball->transform().SetLocalScale({0.3f, 0.3f, 0.3f});
    }
    auto* stretched = w.MakeWith<MeshRenderer>("Egg");
    stretched->mesh = "sphere";
    // Unequal scaling makes this an ellipsoid, which a sphere impostor cannot show, so it has to
    // be drawn as a mesh in a call of its own.
    stretched->transform().SetLocalScale({1, 2, 1});
    w.Step();
    w.system().Draw(renderer(), size());
    const FrameStats& s = renderer().stats();
    // Boxes, impostor spheres, the stretched sphere as a mesh, and the background.
    EXPECT_EQ(s.drawCalls, 4);
    // 150 boxes, 150 balls and the stretched sphere make 301; the background adds a draw call but
    // no instance.
    EXPECT_EQ(s.instances, 301);
}

}  // namespace
}  // namespace magnetar
