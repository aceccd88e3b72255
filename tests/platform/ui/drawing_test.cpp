// Pixels of drawn UI on a small offscreen GL window; skipped where no GL 3.3 context can be made.
#include <epoxy/gl.h>

#include "platform/render/window.hpp"
#include "platform/ui/text.hpp"
#include "ui_world.hpp"

namespace magnetar::testing {
namespace {

// Renders small UI scenes with real OpenGL and checks the pixels that come back. One hidden window
// serves the whole suite; each test builds a UiWorld of the window's drawable size, passes it to
// Draw, and examines the returned bytes with At for one pixel or Lit for an area. Rows run
// bottom-up, so pixel y grows upwards just as UI screen y does. Without a window each test is
// skipped.
class UiDrawing : public ::testing::Test {
protected:
    static constexpr int kW = 108, kH = 192;  // a tenth of the reference resolution

    static void SetUpTestSuite() {
        // The last argument 0 keeps a driver already chosen in the environment. It has to be set
        // before the window opens.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WindowOptions o;
        o.width = kW;
        o.height = kH;
        o.hidden = true;
        o.vsync = o.pace = false;
        o.allowOffscreen = true;
        // Ownership passes to the raw static pointer, which TearDownTestSuite deletes. On failure
        // it stays null and the error text is kept for the skip message.
        window_ = Window::Open(o, &error_).release();
    }
    static void TearDownTestSuite() {
        // UI graphics are released while the window, and with it the GL context, still exists.
        if (window_) ShutdownUiGraphics(true);
        delete window_;
        window_ = nullptr;
    }
    void SetUp() override {
        if (!window_) GTEST_SKIP() << "no OpenGL 3.3 context: " << error_;
    }

    /// Draws the scene's UI over a black screen and reads the frame back (rows bottom-up, RGBA).
    std::vector<std::uint8_t> Draw(UiWorld& w, const CameraPose* camera = nullptr, const Lens* lens = nullptr) {
        const glm::ivec2 size = window_->drawableSize();
        glViewport(0, 0, size.x, size.y);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DrawUi(w.scene(), size, camera, lens);
        std::vector<std::uint8_t> px(static_cast<size_t>(size.x * size.y * 4));
        // Rows must follow each other without padding, since At finds a pixel from the width
        // alone.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }
    glm::ivec3 At(const std::vector<std::uint8_t>& px, int x, int y) const {
        // Four bytes per pixel: at width 108, pixel (2, 2) starts at byte (2 * 108 + 2) * 4 = 872.
        // The point must lie inside the frame.
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(window_->drawableSize().x) + static_cast<size_t>(x)) * 4;
        return {px[i], px[i + 1], px[i + 2]};
    }
    // The upper bounds are exclusive, so the frame's width and height can be passed directly.
    int Lit(const std::vector<std::uint8_t>& px, int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += At(px, x, y) != glm::ivec3(0);
        return n;
    }
    glm::ivec2 size() const { return window_->drawableSize(); }

    static inline Window* window_ = nullptr;
    static inline std::string error_;
};

TEST_F(UiDrawing, ImagesCoverTheirRectanglesInTheirColour) {
    UiWorld w(size().x, size().y);
    GameObject* canvas = w.MakeCanvas();
    RectTransform* left = w.MakeRect("Left", canvas, {0, 0}, {0.5f, 1}, Vec2(0.5f), {0, 0});
    left->gameObject().AddComponent<Image>()->color = {1, 0, 0, 1};
    const auto px = Draw(w);
    const int w2 = size().x / 2;
    // The samples sit mid-half, at x 27 and 81 for a width of 108, well away from the edge between
    // them.
    EXPECT_EQ(At(px, w2 / 2, size().y / 2), glm::ivec3(255, 0, 0));
    EXPECT_EQ(At(px, w2 + w2 / 2, size().y / 2), glm::ivec3(0, 0, 0));
}

TEST_F(UiDrawing, GroupAlphaBlendsAndLaterSiblingsDrawOnTop) {
    UiWorld w(size().x, size().y);
    GameObject* canvas = w.MakeCanvas();
    Image* back = w.MakeImage("Back", canvas, {1080, 1920});
    back->color = {0, 0, 1, 1};
    Image* front = w.MakeImage("Front", canvas, {540, 960});
    front->color = {1, 1, 1, 1};
    front->gameObject().AddComponent<CanvasGroup>()->alpha = 0.5f;
    const auto px = Draw(w);
    const glm::ivec3 mid = At(px, size().x / 2, size().y / 2);
    // Half white over blue gives red 0.5 * 255, about 128, while blue stays at 255. In the reverse
    // order the opaque blue would leave red at 0.
    EXPECT_NEAR(mid.r, 128, 3);
    EXPECT_NEAR(mid.b, 255, 1);
    EXPECT_EQ(At(px, 2, 2), glm::ivec3(0, 0, 255));
}

TEST_F(UiDrawing, TextsDrawInsideTheirBox) {
    if (!FontAtlas::Get().ok()) GTEST_SKIP() << "DejaVu Sans is not installed";
    UiWorld w(size().x, size().y);
    GameObject* canvas = w.MakeCanvas();
    RectTransform* box = w.MakeRect("Box", canvas, {0, 1}, {0, 1}, {0, 1}, {540, 300});
    auto* t = box->gameObject().AddComponent<Text>();
    t->text = "88";
    t->fontSize = 200;
    t->bold = true;
    const auto px = Draw(w);
    // The box is the top-left quarter width, 30 px tall at this size.
    EXPECT_GT(Lit(px, 0, size().y - 30, size().x / 2, size().y), 150);
    // The box spans the top 30 rows; stopping at 31 leaves one row of slack for soft glyph edges.
    EXPECT_EQ(Lit(px, 0, 0, size().x, size().y - 31), 0);
}

TEST_F(UiDrawing, WorldLabelsAppearWhereTheCameraSeesThem) {
    if (!FontAtlas::Get().ok()) GTEST_SKIP() << "DejaVu Sans is not installed";
    UiWorld w(size().x, size().y);
    GameObject* go = w.Make("Label");
    go->transform().SetPosition({0, 0, 10});
    auto* label = go->AddComponent<TextMesh>();
    label->text = "88";
    label->fontSize = 2;
    const CameraPose ahead{{0, 0, 0}, math::Identity()};
    const Lens lens{60, 0.3f, 100};
    auto px = Draw(w, &ahead, &lens);
    const int cx = size().x / 2, cy = size().y / 2;
    // Only a 40x30 px area around the centre is counted, because the label lies straight ahead of
    // the camera.
    EXPECT_GT(Lit(px, cx - 20, cy - 15, cx + 20, cy + 15), 100);
    // Turned away, the label is behind the camera and nothing is drawn.
    const CameraPose behind{{0, 0, 0}, math::Euler(0, 180, 0)};
    px = Draw(w, &behind, &lens);
    EXPECT_EQ(Lit(px, 0, 0, size().x, size().y), 0);
}

}  // namespace
}  // namespace magnetar::testing
