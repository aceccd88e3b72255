// The game program: a window, or a headless run at a fixed step for tests, bots and benchmarks.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <iostream>

#include "autoplay.hpp"
#include "demo.hpp"
#include "game/install.hpp"
#include "options.hpp"
#include "platform/core/engine.hpp"
#include "platform/input/sdl_haptics.hpp"
#include "platform/render/run_window.hpp"
#include "platform/services/haptics.hpp"
#include "platform/services/log.hpp"
#include "platform/services/paths.hpp"
#include "platform/services/random.hpp"
#include "platform/services/settings.hpp"

using namespace magnetar;

namespace {

// Turns the command line into one of four runs: the bot headless or in a window, or a plain scene
// headless or in a window. The data folder and settings are set up before the engine exists, and
// the modules go in before any scene loads. A headless bot run steps its own frames and returns
// early, while a windowed bot only hooks into the loop that RunWindowed drives at the end.
constexpr float kFixedFrame = 1.0f / 60.0f;

void InstallModules(Engine& engine) {
    InstallAll(engine);
    app::RegisterDemoTypes();
}

std::string StartScene(const app::Options& o, const Engine& engine) {
    if (!o.scene.empty()) return o.scene;
    return engine.buildList().empty() ? "Demo" : engine.buildList().front();
}

int RunHeadless(Engine& engine, const app::Options& o) {
    // Without --frames this is 600 steps of 1/60 s, so 10 s of game time, unless something asks to
    // quit sooner.
    const long frames = o.frames.value_or(600);
    for (long i = 0; i < frames && !engine.quitRequested(); ++i) engine.Frame(kFixedFrame);
    return 0;
}

std::filesystem::path ScratchFolder() {
    // mkdtemp replaces the X's in place, which is why the pattern is a writable string and is
    // itself returned.
    std::string pattern = (std::filesystem::temp_directory_path() / "magnetar-autoplay-XXXXXX").string();
    if (mkdtemp(pattern.data())) return pattern;
    return std::filesystem::temp_directory_path() / "magnetar-autoplay";
}

app::AutoplayOptions BotOptions(const app::Options& o) {
    app::AutoplayOptions bot;
    bot.level = o.level.value_or(0);
    // With a screenshot, --frames says when to take the picture, so the bot keeps its own limit of
    // 14,400 frames.
    if (o.frames && !o.screenshot) bot.maxFrames = *o.frames;
    if (!o.scene.empty()) bot.scene = o.scene;
    return bot;
}

int RunBot(Engine& engine, const app::Options& o) {
    app::AutoplayResult result = app::RunAutoplay(engine, BotOptions(o));
    std::cout << result.ToJson() << std::endl;
    // A timeout counts as a failure here just like a lost run, so scripts can rely on the exit
    // code alone.
    return result.result == "completed" ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    int exitCode = 0;
    auto options = app::ParseOptions(argc, argv, exitCode);
    if (!options) return exitCode;
    const app::Options& o = *options;

    // The bot writes progress keys for the level it plays: never into a player's own data folder.
    std::optional<std::filesystem::path> dataDir = o.dataDir;
    if (o.autoplay && !dataDir) dataDir = ScratchFolder();
    SetDataFolder(DataFolder(dataDir));
    Settings::OpenCurrent(CurrentDataFolder() / "settings.json");
    // Seeding comes before the scene load, so random numbers drawn while loading repeat as well.
    if (o.seed) Rng().Seed(*o.seed);

    Engine engine(EngineConfig{app::FindAssets(o, argv[0]), o.headless});
    InstallModules(engine);
    if (o.autoplay && o.headless) return RunBot(engine, o);
    if (o.autoplay) {
        // Watching the bot in the window: it plays from a frame hook while the window loop runs.
        auto print = [](const app::AutoplayResult& r) { std::cout << r.ToJson() << std::endl; };
        // When the load fails, print has already run with the "failed" result before this returns.
        if (!app::WatchAutoplay(engine, BotOptions(o), print)) return 2;
    } else if (!engine.LoadSceneNow(StartScene(o, engine))) {
        return 2;  // the loader has logged the one-line reason
    }
    if (o.headless) return RunHeadless(engine, o);
    Haptics::SetBackend(std::make_unique<SdlHaptics>());
    WindowRun run;
    run.width = o.width;
    run.height = o.height;
    run.fullscreen = o.fullscreen;
    run.screenshot = o.screenshot;
    run.frames = o.frames.value_or(o.screenshot ? 1 : 0);
    return RunWindowed(engine, run);
}
