/*
 * Runs the game in a window: opens it, builds a renderer on its GL context, publishes both through
 * RenderContext, then loops over events, engine frame, hotkeys and present. Screenshots find the
 * window and renderer through that shared context, so they work only while the loop's scope is
 * alive. They must be taken after engine.Frame and before Present, because a swap leaves the back
 * buffer undefined. A capture run uses the same loop with a fixed time step and returns from
 * inside it once its frame is saved.
 */
#include "platform/render/run_window.hpp"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/core/engine.hpp"
#include "platform/input/input.hpp"
#include "platform/input/sdl_input.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/screenshot.hpp"
#include "platform/render/window.hpp"
#include "platform/services/log.hpp"
#include "platform/services/paths.hpp"

namespace magnetar {
namespace {

constexpr float kScreenshotStep = 1.0f / 60.0f;

/// screenshot-20250101-120000.png, with -2, -3... when several land in one second.
std::filesystem::path NextScreenshotName(const std::filesystem::path& folder) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::filesystem::path file = folder / ("screenshot-" + std::string(stamp) + ".png");
    // Counting starts at 2 because the name without a suffix is the first of that second.
    for (int n = 2; FileExists(file) && n < 1000; ++n)
        file = folder / ("screenshot-" + std::string(stamp) + "-" + std::to_string(n) + ".png");
    return file;
}

// Publishes the context for the length of a block. The destructor clears it on each way out of the
// loop, so no later caller can reach a destroyed window or renderer.
struct ContextScope {
    explicit ContextScope(RenderContext& c) { RenderContext::Set(&c); }
    ~ContextScope() { RenderContext::Set(nullptr); }
};

}  // namespace

bool SaveScreenshot(const std::filesystem::path& file) {
    RenderContext* context = RenderContext::Current();
    if (!context) return false;
    const glm::ivec2 size = context->window.drawableSize();
    const bool ok = WritePng(file.string(), size.x, size.y, context->renderer.ReadPixels(size));
    if (ok) Log::Info("screenshot: " + file.string());
    else Log::Error("screenshot: could not write " + file.string());
    return ok;
}

int RunWindowed(Engine& engine, const WindowRun& run) {
    WindowOptions options;
    options.width = run.width;
    options.height = run.height;
    options.fullscreen = run.fullscreen;
    const bool capture = run.screenshot.has_value();
    options.allowOffscreen = capture;
    options.vsync = options.pace = !capture;  // a capture runs as fast as it can
    std::string error;
    auto window = Window::Open(options, &error);
    if (!window) {
        Log::Error("window: " + error);
        return 3;
    }
    // SDL falls back to its invisible offscreen driver when there is no display; a player would
    // see nothing, so only captures (or an explicit SDL_VIDEODRIVER=offscreen) may run that way.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!capture && window->offscreen() && !(driver && std::string(driver) == "offscreen")) {
        Log::Error("window: no display to show the game on; run it on a desktop, or use --headless or --screenshot");
        return 3;
    }
    auto renderer = Renderer::Create(&error);
    if (!renderer) {
        Log::Error(error);
        return 3;
    }
    // Declaration order matters here: locals die in reverse, so the published pointer is cleared
    // first, then the renderer goes while the window's GL context still exists.
    RenderContext context(*window, *renderer);
    ContextScope scope(context);
    InputState& input = Input::State();
    const std::filesystem::path folder = run.screenshotFolder.empty() ? CurrentDataFolder() : run.screenshotFolder;
    // Frames count from 1, so 3 means three engine frames and a picture at 3/60 = 0.05 s of game
    // time; 0 or less is treated as 1.
    const long captureFrame = run.frames > 0 ? run.frames : 1;

    using Clock = std::chrono::steady_clock;
    // Taken just before the loop so that the first step leaves out the time spent opening the
    // window and building shaders.
    auto last = Clock::now();
    for (long frame = 1; !engine.quitRequested(); ++frame) {
        if (PumpSdlEvents(input).quitRequested) break;
        const glm::ivec2 size = window->drawableSize();
        input.SetScreenSize(size.x, size.y);
        const auto now = Clock::now();
        const float dt = capture ? kScreenshotStep : std::chrono::duration<float>(now - last).count();
        last = now;
        engine.Frame(dt);
        if (capture && frame >= captureFrame) return SaveScreenshot(*run.screenshot) ? 0 : 3;
        if (Input::GetKeyDown(Key::F12)) SaveScreenshot(NextScreenshotName(folder));
        if (Input::GetKeyDown(Key::Escape)) break;
        window->Present();
    }
    return 0;
}

}  // namespace magnetar
