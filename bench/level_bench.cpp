// A headless full level: the bot plays each shipped level; prints frames, game time and cost per frame.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "app/autoplay.hpp"
#include "game/install.hpp"
#include "platform/core/engine.hpp"
#include "platform/services/log.hpp"
#include "platform/services/paths.hpp"
#include "platform/services/settings.hpp"

using namespace magnetar;

int main() {
    Log::SetQuiet(true);
    // The bot writes progress keys: keep them out of any real data folder.
    auto data = std::filesystem::temp_directory_path() / ("magnetar-level-bench-" + std::to_string(::getpid()));
    SetDataFolder(DataFolder(data));
    Settings::OpenCurrent(data / "settings.json");
    for (int level = 1; level <= 3; ++level) {
        Engine engine(EngineConfig{std::filesystem::path(MAGNETAR_SOURCE_DIR) / "assets", true});
        InstallAll(engine);
        app::AutoplayOptions options;
        options.level = level;
        auto t0 = std::chrono::steady_clock::now();
        app::AutoplayResult r = app::RunAutoplay(engine, options);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        std::printf("level %d: %s after %ld frames (%.1f s of game time) in %.0f ms: %.3f ms per frame, %.0fx real time\n",
                    level, r.result.c_str(), r.frames, r.gameTime, ms, r.frames ? ms / double(r.frames) : 0.0,
                    ms > 0 ? r.gameTime * 1000.0 / ms : 0.0);
    }
    std::filesystem::remove_all(data);
    return 0;
}
