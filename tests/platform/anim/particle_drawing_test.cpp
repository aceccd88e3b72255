// Particles drawn on a small offscreen GL window, depth-tested; skipped where no GL 3.3 context exists.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include "platform/anim/animator.hpp"
#include "platform/anim/particles.hpp"
#include "platform/render/window.hpp"
#include "support/test_world.hpp"

namespace magnetar::testing {
namespace {

class ParticleDrawing : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WindowOptions o;
        o.width = o.height = 64;
        o.hidden = true;
        o.vsync = o.pace = false;
        o.allowOffscreen = true;
        window_ = Window::Open(o, &error_).release();
    }
    static void TearDownTestSuite() {
        if (window_) ShutdownParticleGraphics(true);
        delete window_;
        window_ = nullptr;
    }
    void SetUp() override {
        if (!window_) GTEST_SKIP() << "no OpenGL 3.3 context: " << error_;
    }
    /// Lit pixels after drawing the scene's particles over black; `depth` is the cleared depth.
    int LitPixels(Scene& scene, float depth = 1) {
        const glm::ivec2 size = window_->drawableSize();
        glViewport(0, 0, size.x, size.y);
        glClearColor(0, 0, 0, 1);
        glClearDepth(depth);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DrawParticles(scene, CameraPose{{0, 0, 0}, math::Identity()}, Lens{60, 0.3f, 100}, size);
        std::vector<std::uint8_t> px(static_cast<size_t>(size.x * size.y * 4));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        int n = 0;
        for (size_t i = 0; i < px.size(); i += 4) n += (px[i] | px[i + 1] | px[i + 2]) != 0;
        glClearDepth(1);
        return n;
    }
    static inline Window* window_ = nullptr;
    static inline std::string error_;
};

TEST_F(ParticleDrawing, BurstInFrontOfTheCameraIsDrawnAndHiddenBehindNearerDepth) {
    TestWorld w;
    InstallAnim(w.engine);
    GameObject* go = w.Make("Fx");
    go->SetActive(false);
    go->transform().SetPosition({0, 0, 5});
    auto* p = go->AddComponent<ParticleSystem>();
    p->speed = {0, 0};
    p->size = {1, 1};
    p->look = ParticleLook::Disc;
    go->SetActive(true);
    EXPECT_GT(LitPixels(w.scene()), 100);
    // A depth buffer cleared to "very near" stands for 3D geometry in front of the effect.
    EXPECT_EQ(LitPixels(w.scene(), 0.0f), 0);
    go->transform().SetPosition({0, 0, -5});
    p->Stop(true);
    p->Play();
    EXPECT_EQ(LitPixels(w.scene()), 0) << "behind the camera";
}

}  // namespace
}  // namespace magnetar::testing
