// Frames per second of a scene file drawn through the render components, optionally with
// extra marble objects, and an optional PNG of the last frame.
//   bench_render_scene [--scene RenderDemo] [--frames 120] [--marbles N] [--screenshot FILE]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/install.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/game_object.hpp"
#include "platform/input/input.hpp"
#include "platform/input/input_module.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/run_window.hpp"
#include "platform/render/window.hpp"
#include "platform/services/log.hpp"

using namespace magnetar;

namespace {

struct Args {
    std::string scene = "RenderDemo";
    long frames = 120;
    int marbles = 0;
    std::string screenshot;
};

// Reads arguments as key and value pairs. A last key without a value is ignored, and an unknown
// key is skipped together with its value.
Args Parse(int argc, char** argv) {
    Args a;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--scene") a.scene = value;
        else if (key == "--frames") a.frames = std::max(1L, std::atol(value.c_str()));
        else if (key == "--marbles") a.marbles = std::max(0, std::atoi(value.c_str()));
        else if (key == "--screenshot") a.screenshot = value;
    }
    return a;
}

// Fills rows of 16 along x, then 60 rows along z, then starts a new layer 0.4 higher after each
// 960 marbles. Marble 1000 is column 8, row 2, layer 1, which puts it at (0.2, 0.6, 2.8).
void AddMarbles(Scene& scene, int count) {
    const Color colours[] = {{0.95f, 0.22f, 0.3f, 1}, {0.18f, 0.48f, 0.96f, 1}, {0.21f, 0.78f, 0.35f, 1}, {1, 0.78f, 0.16f, 1}};
    for (int i = 0; i < count; ++i) {
        GameObject* go = scene.CreateGameObject("Marble");
        const float x = static_cast<float>(i % 16) * 0.4f - 3.0f;
        const float z = 2.0f + static_cast<float>((i / 16) % 60) * 0.4f;
        const float y = 0.2f + static_cast<float>(i / 960) * 0.4f;
        go->transform().SetPosition({x, y, z});
        go->transform().SetLocalScale({0.4f, 0.4f, 0.4f});
        auto* r = go->AddComponent<MeshRenderer>();
        r->mesh = "sphere";
        // 16 is a multiple of 4, so a column keeps one colour along its whole length.
        r->color = colours[i % 4];
    }
}

}  // namespace

int main(int argc, char** argv) {
    const Args args = Parse(argc, argv);
    Engine engine(EngineConfig{std::filesystem::path(MAGNETAR_SOURCE_DIR) / "assets", false});
    InstallAll(engine);  // any scene of the game, its UI included
    std::string error;
    if (!engine.LoadSceneNow(args.scene, &error)) {
        std::printf("render_scene: %s\n", error.c_str());
        return 1;
    }
    AddMarbles(engine.scene(), args.marbles);

    WindowOptions o;
    o.vsync = o.pace = false;
    o.allowOffscreen = true;
    auto window = Window::Open(o, &error);
    // Without a window the renderer stays null and error still holds the window's message, so the
    // one check below reports either failure.
    auto renderer = window ? Renderer::Create(&error) : nullptr;
    if (!renderer) {
        std::printf("render_scene: %s\n", error.c_str());
        return 1;
    }
    RenderContext context(*window, *renderer);
    // Registers a pointer to a local, so context has to outlive the frames drawn through it.
    RenderContext::Set(&context);
    const glm::ivec2 size = window->drawableSize();
    Input::State().SetScreenSize(size.x, size.y);

    // These five frames are neither timed nor presented. The fixed 1/60 s step advances the scene
    // by the same amount however long a frame takes to draw.
    for (int i = 0; i < 5; ++i) engine.Frame(1.0f / 60.0f);  // warm-up
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < args.frames; ++i) {
        engine.Frame(1.0f / 60.0f);
        // The last frame is left unpresented, because a buffer swap may leave the back buffer
        // undefined and the screenshot is taken after the loop. With 120 frames there are 119
        // presents.
        if (i + 1 < args.frames) window->Present();
    }
    if (!args.screenshot.empty() && !SaveScreenshot(args.screenshot)) return 1;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const FrameStats& s = renderer->stats();
    std::printf("render_scene %s + %d marbles at %dx%d: %.1f fps (%d draw calls, %lld instances, %lld triangles)\n",
                args.scene.c_str(), args.marbles, size.x, size.y, static_cast<double>(args.frames) / seconds, s.drawCalls,
                static_cast<long long>(s.instances), static_cast<long long>(s.triangles));
    // context is about to go out of scope, so the registered pointer is dropped first.
    RenderContext::Set(nullptr);
    return 0;
}
