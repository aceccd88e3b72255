/*
 * Opens an SDL window with an OpenGL 3.3 core context and holds its frames to a steady rate. Open
 * starts the video driver, sets the context attributes, creates window and context, then records
 * whether vsync was accepted. Each Present swaps, lets TrackVsync judge whether the swap really
 * blocks, and sleeps in the FramePacer when vsync is off and pacing was asked for. The destructor
 * takes things down in reverse order.
 */
#include "platform/render/window.hpp"

#include <charconv>
#include <cstdlib>
#include <thread>

#include <SDL.h>
#include <epoxy/gl.h>

#include "platform/services/log.hpp"

namespace magnetar {
namespace {

std::string SdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

bool NoDisplay() {
    return !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER");
}

// Tries the usual driver first and retries with the offscreen one only if allowed. If video is
// already running, its current driver is kept and allowOffscreen has no effect.
bool InitVideo(bool allowOffscreen, std::string& error) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    // Without a display SDL would fail anyway; go straight to the offscreen driver where allowed.
    if (allowOffscreen && NoDisplay()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    error = SdlError("SDL video init");
    if (!allowOffscreen) return false;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    error = SdlError("SDL video init (offscreen)");
    return false;
}

// SDL reads these attributes while creating the window and context, so they must be set before
// both.
void RequestCoreContext() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

}  // namespace

std::optional<glm::ivec2> ParseWindowSize(std::string_view text) {
    const auto x = text.find_first_of("xX");
    if (x == std::string_view::npos) return std::nullopt;
    int w = 0, h = 0;
    // Each number must fill its whole side of the x: "540x960" gives 540 and 960, while "540x960p"
    // stops short of the end and "540x" has no digits, so both are rejected.
    const auto a = std::from_chars(text.data(), text.data() + x, w);
    const auto b = std::from_chars(text.data() + x + 1, text.data() + text.size(), h);
    if (a.ec != std::errc{} || a.ptr != text.data() + x) return std::nullopt;
    if (b.ec != std::errc{} || b.ptr != text.data() + text.size()) return std::nullopt;
    if (w < 16 || h < 16 || w > 16384 || h > 16384) return std::nullopt;
    return glm::ivec2(w, h);
}

// A rate of 0 or less becomes 60. The first deadline uses period_, so the class must declare
// period_ before next_.
FramePacer::FramePacer(int fps)
    : period_(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(1.0 / (fps > 0 ? fps : 60)))),
      next_(std::chrono::steady_clock::now() + period_) {}

void FramePacer::Wait() {
    const auto now = std::chrono::steady_clock::now();
    // After a long stall start afresh instead of rushing frames to catch up.
    if (now > next_ + period_) next_ = now;
    else std::this_thread::sleep_until(next_);
    // Advancing from the deadline, not from the wake-up time, keeps oversleeping from adding up.
    // With a 16 ms period and a deadline at 100, arriving at 110 returns at once and sets 116;
    // arriving at 130 restarts, giving 146.
    next_ += period_;
}

std::unique_ptr<Window> Window::Open(const WindowOptions& o, std::string* error) {
    std::string err;
    auto fail = [&](std::string message) -> std::unique_ptr<Window> {
        if (error) *error = message;
        return nullptr;
    };
    // Read before InitVideo changes the answer: the window shuts video down only if it was the one
    // to start it.
    const bool wasInit = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (!InitVideo(o.allowOffscreen, err)) return fail(err);
    std::unique_ptr<Window> w(new Window());
    w->ownsVideo_ = !wasInit;
    RequestCoreContext();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!w->window_) return fail(SdlError("SDL_CreateWindow"));
    w->context_ = SDL_GL_CreateContext(static_cast<SDL_Window*>(w->window_));
    if (!w->context_) return fail(SdlError("OpenGL 3.3 core context"));
    // Needs the context made current by the call above; epoxy encodes version 3.3 as 33.
    if (epoxy_gl_version() < 33) return fail("OpenGL 3.3 is not available");
    w->vsync_ = o.vsync && SDL_GL_SetSwapInterval(1) == 0;
    // Set explicitly because a driver's default interval may be to sync.
    if (!o.vsync) SDL_GL_SetSwapInterval(0);
    w->pace_ = o.pace;
    w->offscreen_ = std::string(SDL_GetCurrentVideoDriver()) == "offscreen";
    w->targetFps_ = o.targetFps > 0 ? o.targetFps : 60;
    w->pacer_ = FramePacer(w->targetFps_);
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    w->glRenderer_ = renderer ? renderer : "unknown";
    Log::Info("render: " + std::string(SDL_GetCurrentVideoDriver()) + " video, GL " +
              reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " + w->glRenderer_ +
              (w->vsync_ ? ", vsync" : ", paced"));
    return w;
}

Window::~Window() {
    // The context goes before the window it was created for, and the video subsystem last.
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Size in pixels, which on a high-DPI display exceeds the window size in points: 540x960 at scale
// 2 gives 1080x1920.
glm::ivec2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
    return {w, h};
}

void Window::SetTitle(const std::string& title) { SDL_SetWindowTitle(static_cast<SDL_Window*>(window_), title.c_str()); }

void Window::TrackVsync() {
    // Some drivers accept a swap interval and then ignore it (offscreen, some compositors):
    // if the first second of frames runs far above the target, stop trusting vsync.
    constexpr int kSample = 60;
    if (!vsync_ || framesTimed_ > kSample) return;
    const auto now = std::chrono::steady_clock::now();
    if (framesTimed_ == 0) timingStart_ = now;
    // The first call only starts the clock, so the 61st closes 60 full intervals. The count then
    // stays above kSample and the verdict is reached once.
    if (++framesTimed_ <= kSample) return;
    const double seconds = std::chrono::duration<double>(now - timingStart_).count();
    // At a target of 60 the limit is 0.6 s, so anything faster than 100 frames a second counts as
    // not synced.
    if (seconds < 0.6 * kSample / targetFps_) {
        vsync_ = false;
        Log::Info("render: vsync has no effect here; pacing frames instead");
    }
}

void Window::Present() {
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
    // An offscreen surface never blocks on swap, so a software rasteriser could fall many frames
    // behind and then stall for seconds; finishing each frame keeps it (and frame timing) honest.
    if (offscreen_) glFinish();
    // Runs after the swap so that the time spent blocking is measured. If it drops vsync, pacing
    // begins in this same call; the pacer's deadline is long past by then, so it starts afresh.
    TrackVsync();
    if (!vsync_ && pace_) pacer_.Wait();
}

}  // namespace magnetar
