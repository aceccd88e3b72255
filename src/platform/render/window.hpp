// The game window with its OpenGL 3.3 core context, vsync and a fallback frame pacer.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

namespace magnetar {

struct WindowOptions {
    int width = 540, height = 960;  ///< window size in screen points; portrait by default
    bool fullscreen = false;
    bool resizable = true;
    bool hidden = false;          ///< for tests and screenshots
    bool vsync = true;
    bool pace = true;             ///< sleep to targetFps when vsync is missing or not effective
    int targetFps = 60;
    /// With no display reachable, fall back to SDL's offscreen driver (screenshots, tests, benches).
    bool allowOffscreen = false;
    std::string title = "Magnetar";
};

/// Parses "WxH" (e.g. "540x960"); nullopt when malformed or outside 16..16384.
std::optional<glm::ivec2> ParseWindowSize(std::string_view text);

/// Sleeps so frames are presented no faster than a target rate, without drifting.
class FramePacer {
public:
    explicit FramePacer(int fps);
    void Wait();

private:
    std::chrono::steady_clock::duration period_;
    std::chrono::steady_clock::time_point next_;
};

/// Owns the SDL window and GL context; the context is current on the creating thread.
class Window {
public:
    /// Nullptr (and a message in `error`) when no window or GL 3.3 core context can be made.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Size of the framebuffer in pixels (what the renderer and the pointer use).
    glm::ivec2 drawableSize() const;
    /// Shows the frame just drawn, then paces when vsync does not hold the rate.
    void Present();
    void SetTitle(const std::string& title);
    bool vsyncActive() const { return vsync_; }
    /// True on SDL's invisible offscreen driver (no display).
    bool offscreen() const { return offscreen_; }
    /// Name of the GL renderer, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
    const std::string& glRenderer() const { return glRenderer_; }

private:
    Window() = default;
    void TrackVsync();

    void* window_ = nullptr;   // SDL_Window*
    void* context_ = nullptr;  // SDL_GLContext
    bool vsync_ = false, pace_ = true, ownsVideo_ = false, offscreen_ = false;
    int targetFps_ = 60;
    FramePacer pacer_{60};
    std::string glRenderer_;
    int framesTimed_ = 0;
    std::chrono::steady_clock::time_point timingStart_{};
};

}  // namespace magnetar
