// Frames per second of a marble crowd at 540x960 on whatever GL the machine has (software here).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/renderer.hpp"
#include "platform/render/window.hpp"

using namespace magnetar;

namespace {

// The three timings cover the whole measured run, while stats is the renderer's state after its
// last frame.
struct Result {
    double fps, medianMs, worstMs;
    FrameStats stats;
};

// Draws the same crowd repeatedly and times the gap between successive clock reads, so a frame's
// figure includes its Present.
Result Measure(Window& window, Renderer& renderer, const std::vector<glm::vec3>& marbles, bool shadows) {
    const CameraPose camera{{0, 7, -9}, glm::angleAxis(glm::radians(28.0f), glm::vec3(1, 0, 0))};
    const glm::vec4 colours[] = {{0.95f, 0.25f, 0.3f, 1}, {0.2f, 0.5f, 0.95f, 1}, {0.3f, 0.8f, 0.35f, 1}, {1, 0.8f, 0.2f, 1}};
    const MeshId floor = renderer.FindMesh("plane");
    auto frame = [&](int n) {
        renderer.BeginFrame(camera, Lens{60, 0.3f, 300}, window.drawableSize(), ClearSettings{});
        renderer.DrawMesh(floor, glm::scale(glm::translate(glm::mat4(1), {0, 0, 15}), {1.2f, 1, 4}), {0.93f, 0.93f, 0.96f, 1});
        // Slides the whole crowd sideways by at most 0.05, so the instance positions change from
        // frame to frame.
        const float wobble = 0.05f * std::sin(0.1f * static_cast<float>(n));
        for (std::size_t i = 0; i < marbles.size(); ++i)
            renderer.DrawSphere(marbles[i] + glm::vec3(wobble, 0, 0), 0.2f, colours[i % 4], {true, shadows});
        renderer.EndFrame();
        window.Present();
    };
    for (int i = 0; i < 5; ++i) frame(i);  // warm-up: shader compilation, buffer growth
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto last = start;
    std::vector<double> ms;
    // Runs until both two seconds and ten frames are reached. At 500 ms a frame, two seconds give
    // only four frames, so the loop carries on to ten, about five seconds.
    while (std::chrono::duration<double>(Clock::now() - start).count() < 2.0 || ms.size() < 10) {
        frame(static_cast<int>(ms.size()));
        const auto now = Clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    }
    // Ends at the last frame's timestamp, not at a fresh clock read, so it spans exactly the
    // frames counted in ms.
    const double seconds = std::chrono::duration<double>(last - start).count();
    // Sorting loses the frame order but puts the median at size / 2 and the worst at the back; the
    // loop's minimum of ten means neither reads an empty vector.
    std::sort(ms.begin(), ms.end());
    return {static_cast<double>(ms.size()) / seconds, ms[ms.size() / 2], ms.back(), renderer.stats()};
}

}  // namespace

int main() {
    WindowOptions o;
    // Waiting for the display would cap the frame rate and hide the drawing cost.
    o.vsync = false;
    o.pace = false;
    o.allowOffscreen = true;
    std::string error;
    auto window = Window::Open(o, &error);
    if (!window) {
        std::printf("render_marbles: no window: %s\n", error.c_str());
        return 1;
    }
    // Comes after the window because GL calls need a current context; as a later local it is also
    // destroyed first.
    auto renderer = Renderer::Create(&error);
    if (!renderer) {
        std::printf("render_marbles: %s\n", error.c_str());
        return 1;
    }
    const glm::ivec2 size = window->drawableSize();
    std::printf("render_marbles: %dx%d on %s\n", size.x, size.y, window->glRenderer().c_str());
    // The constant seed repeats the same sequence on each run, and the braces below fix the draw
    // order as x, y, z.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(-4, 4), y(0.2f, 2.5f), z(2, 24);
    for (int count : {1000, 5000, 20000}) {
        std::vector<glm::vec3> marbles(static_cast<std::size_t>(count));
        for (auto& m : marbles) m = {x(rng), y(rng), z(rng)};
        // Both passes use the same positions, so the difference between their figures is the cost
        // of the shadows.
        for (bool shadows : {false, true}) {
            const Result r = Measure(*window, *renderer, marbles, shadows);
            std::printf("  %6d marbles%s: %6.1f fps, median frame %5.1f ms, worst %6.1f ms  (%d draw calls, %lld instances, %lld triangles)\n",
                        count, shadows ? " + blob shadows" : "               ", r.fps, r.medianMs, r.worstMs, r.stats.drawCalls,
                        static_cast<long long>(r.stats.instances), static_cast<long long>(r.stats.triangles));
        }
    }
    return 0;
}
