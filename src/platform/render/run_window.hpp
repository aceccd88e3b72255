// The windowed game loop: SDL events to input, engine frame, render, present; plus screenshots.
#pragma once

#include <filesystem>
#include <optional>

namespace magnetar {

class Engine;

struct WindowRun {
    int width = 540, height = 960;  ///< window size in screen points
    bool fullscreen = false;
    /// Render `frames` frames (at least 1, at a fixed 1/60 s step), write this PNG and stop.
    /// Falls back to SDL's offscreen driver when no display is reachable.
    std::optional<std::filesystem::path> screenshot;
    long frames = 0;  ///< with a screenshot: frames before it; otherwise 0 runs until closed
    /// Where F12 writes screenshots; empty means the data folder.
    std::filesystem::path screenshotFolder;
};

/// Runs the engine (which must not be headless) in a window until the window is closed, Esc is
/// pressed (and not consumed by the game), the game quits, or the screenshot is written.
/// Returns the process exit code: 0, or 3 when no window/GL context could be made or the
/// screenshot could not be written.
int RunWindowed(Engine& engine, const WindowRun& run);

/// Writes the frame just rendered (before it is presented) to a PNG; false on failure.
bool SaveScreenshot(const std::filesystem::path& file);

}  // namespace magnetar
