// A small hidden GL window shared by the render tests; they skip when no GL context exists.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/render/renderer.hpp"
#include "platform/render/window.hpp"

namespace magnetar {

class GlTest : public ::testing::Test {
protected:
    static constexpr int kSize = 96;

    static void SetUpTestSuite() {
        // The offscreen driver renders the same everywhere, with or without a display.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WindowOptions o;
        o.width = o.height = kSize;
        o.hidden = true;
        o.vsync = false;
        o.pace = false;
        o.allowOffscreen = true;
        window_ = Window::Open(o, &error_).release();
        if (window_) renderer_ = Renderer::Create(&error_).release();
    }
    static void TearDownTestSuite() {
        delete renderer_;
        delete window_;
        renderer_ = nullptr;
        window_ = nullptr;
    }
    void SetUp() override {
        if (!renderer_) GTEST_SKIP() << "no OpenGL 3.3 context: " << error_;
    }

    static Renderer& renderer() { return *renderer_; }
    glm::ivec2 size() const { return window_->drawableSize(); }

    /// Renders one frame drawn by `draw` from `pose` onto a black background and reads it back.
    template <class F>
    std::vector<std::uint8_t> Render(const CameraPose& pose, F draw, ClearSettings clear = {false, {0, 0, 0}}) {
        renderer_->BeginFrame(pose, Lens{60.0f, 0.3f, 100.0f}, size(), clear);
        draw(*renderer_);
        renderer_->EndFrame();
        return renderer_->ReadPixels(size());
    }

    /// RGB at (x, y), origin bottom-left.
    glm::ivec3 Pixel(const std::vector<std::uint8_t>& px, int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(size().x) + static_cast<std::size_t>(x)) * 4;
        return {px[i], px[i + 1], px[i + 2]};
    }

    /// Centre of the non-black pixels; (-1, -1) when there are none.
    glm::vec2 Centroid(const std::vector<std::uint8_t>& px) const {
        glm::dvec2 sum(0);
        double n = 0;
        for (int y = 0; y < size().y; ++y)
            for (int x = 0; x < size().x; ++x)
                if (Pixel(px, x, y) != glm::ivec3(0)) {
                    sum += glm::dvec2(x + 0.5, y + 0.5);
                    ++n;
                }
        return n > 0 ? glm::vec2(sum / n) : glm::vec2(-1);
    }

private:
    static inline Window* window_ = nullptr;
    static inline Renderer* renderer_ = nullptr;
    static inline std::string error_;
};

}  // namespace magnetar
