// Renders the UI demo screen to a PNG in a window (or SDL's offscreen driver) and prints what the UI costs.
// Usage: bench_ui_demo [out.png] [scene] [frames]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/anim/animator.hpp"
#include "platform/anim/particles.hpp"
#include "platform/core/engine.hpp"
#include "platform/input/input.hpp"
#include "platform/input/input_module.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/run_window.hpp"
#include "platform/services/log.hpp"
#include "platform/ui/font.hpp"
#include "platform/ui/sprites.hpp"
#include "platform/ui/ui_mesh.hpp"
#include "platform/ui/ui_system.hpp"

using namespace magnetar;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

// Prints one figure per stage, restarting t before each so that no stage includes the one before
// it. It needs a loaded scene for the layout and hit-test figures.
void PrintCosts(Engine& engine) {
    auto t = Clock::now();
    const SpriteAtlas& atlas = GetSpriteAtlas();
    std::printf("  sprite atlas: %dx%d, %zu sprites painted in %.1f ms\n", atlas.width, atlas.height, SpriteNames().size(), Ms(t));
    t = Clock::now();
    const FontAtlas& font = FontAtlas::Get();
    std::printf("  font atlas:   %dx%d baked in %.1f ms (%s)\n", font.width(), font.height(), Ms(t), font.ok() ? font.source().c_str() : "no font");
    UiSystem* ui = engine.scene().GetSystem<UiSystem>();
    // A scene without a UI system gets the two atlas lines only.
    if (!ui) return;
    UiMesh mesh;
    constexpr int kRounds = 200;
    t = Clock::now();
    // Builds the mesh 200 times for a 540 x 960 screen and reports the mean. One mesh object
    // serves all the rounds, so storage it keeps can be used again.
    for (int i = 0; i < kRounds; ++i) BuildUiMesh(*ui, {540, 960}, nullptr, nullptr, mesh);
    std::printf("  layout + triangles per frame: %.3f ms, %zu vertices (%zu triangles)\n", Ms(t) / kRounds,
                mesh.screen.size(), mesh.screen.size() / 3);
    // The middle of the same 540 x 960 screen used for the layout above.
    Vec2 centre(270, 480);
    t = Clock::now();
    int hits = 0;
    // 2,000 probes sweep x from 170 to 369 along the middle line, ten times over, so the mean
    // mixes points on and off any buttons there.
    for (int i = 0; i < kRounds * 10; ++i) hits += ui->ButtonAt(centre + Vec2(static_cast<float>(i % 200) - 100, 0)) != nullptr;
    std::printf("  pointer hit test: %.4f ms each\n", Ms(t) / (kRounds * 10));
}

}  // namespace

int main(int argc, char** argv) {
    const std::string out = argc > 1 ? argv[1] : "ui_demo.png";
    const std::string scene = argc > 2 ? argv[2] : "UiDemo";
    const long frames = argc > 3 ? std::atol(argv[3]) : 90;
    // getenv gives null when the variable is unset, and the assets folder of the source tree is
    // used instead.
    const char* assets = std::getenv("MAGNETAR_ASSETS");
    Engine engine(EngineConfig{assets ? assets : MAGNETAR_SOURCE_DIR "/assets", false});
    InstallInput(engine);
    InstallRender(engine);
    InstallAnim(engine);  // before the UI, so particles draw under it
    InstallUi(engine);
    std::string error;
    if (!engine.LoadSceneNow(scene, &error)) {
        std::printf("ui_demo: %s\n", error.c_str());
        return 2;
    }
    std::printf("ui_demo: scene %s\n", scene.c_str());
    // Runs before RunWindowed, so the layout and hit-test loops do not add to the windowed frames.
    PrintCosts(engine);
    WindowRun run;
    run.screenshot = out;
    run.frames = frames;
    const int code = RunWindowed(engine, run);
    ShutdownUiGraphics(false);  // the window closed with the run
    ShutdownParticleGraphics(false);
    std::printf("  screenshot: %s (%s)\n", out.c_str(), code == 0 ? "written" : "failed");
    // Passes on the result of the windowed run, so a caller sees non-zero whenever the line above
    // says failed.
    return code;
}
