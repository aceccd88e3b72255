// Command-line parsing with CLI11.
#include "options.hpp"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>

namespace magnetar::app {

// Turns argv into Options and finds the assets folder for the engine. CLI11 writes plain locals
// first, and only values that were really given are copied into the optional fields, so callers
// can tell "not given" from a default. The window size gets its own check after parsing, and the
// assets search uses the parsed options before it tries other places.
std::optional<Options> ParseOptions(int argc, char** argv, int& exitCode) {
    Options o;
    CLI::App cli{"magnetar: a one-finger runner with an arena battle at the end of every level"};
    std::string size, dataDir, assets, screenshot;
    long frames = -1;
    uint64_t seed = 0;
    int level = 0;
    cli.add_flag("--headless", o.headless, "run without a window or GL, at a fixed 1/60 s step, as fast as possible");
    cli.add_option("--scene", o.scene, "scene to start (default: the first of assets/scenes/build.json)");
    auto* framesOpt = cli.add_option("--frames", frames, "frames to run (headless) or before a screenshot")->check(CLI::Range(0L, 100000000L));
    auto* seedOpt = cli.add_option("--seed", seed, "seed of the random numbers, for repeatable runs");
    cli.add_option("--data-dir", dataDir, "folder for settings, logs and analytics (default: XDG data dir/magnetar)");
    cli.add_option("--assets", assets, "assets folder (default: found next to the program)");
    cli.add_flag("--autoplay", o.autoplay, "let the bot play and print one JSON line with the result");
    auto* levelOpt = cli.add_option("--level", level, "level number for --autoplay")->check(CLI::Range(1, 100000));
    cli.add_option("--screenshot", screenshot, "write a PNG of the window after --frames frames, then exit");
    cli.add_option("--size", size, "window size WxH (default 540x960)");
    cli.add_flag("--fullscreen", o.fullscreen, "start in full screen");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        exitCode = cli.exit(e);
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        std::cerr << "magnetar: " << e.what() << " (see --help)\n";
        exitCode = 2;
        return std::nullopt;
    }
    // The option's count decides, not the value, so --seed 0 is a real seed and --frames 0 a real
    // request for no frames.
    if (framesOpt->count()) o.frames = frames;
    if (seedOpt->count()) o.seed = seed;
    if (levelOpt->count()) o.level = level;
    if (!dataDir.empty()) o.dataDir = dataDir;
    if (!assets.empty()) o.assetsDir = assets;
    if (!screenshot.empty()) o.screenshot = screenshot;
    if (!size.empty()) {
        int w = 0, h = 0;
        char x = 0, rest = 0;
        // The fourth conversion catches trailing text: "540x960" converts exactly three items,
        // "540x960p" four and "540" one, so only the first passes.
        if (std::sscanf(size.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X') || w < 64 ||
            h < 64 || w > 16384 || h > 16384) {
            std::cerr << "magnetar: --size expects WxH between 64 and 16384, e.g. 540x960\n";
            exitCode = 2;
            return std::nullopt;
        }
        o.width = w;
        o.height = h;
    }
    return o;
}

std::filesystem::path FindAssets(const Options& o, const char* argv0) {
    if (o.assetsDir) return *o.assetsDir;
    // A variable that is set but empty counts as not set.
    if (const char* env = std::getenv("MAGNETAR_ASSETS"); env && *env) return env;
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", ec);
    // If the link cannot be resolved, argv[0] is taken relative to the current folder.
    if (ec) exe = std::filesystem::absolute(argv0);
    // Climbs from the program's folder: for /a/build/bin/game it tries /a/build/bin, /a/build and
    // /a, but not the root itself. Asking for assets/scenes skips unrelated folders that are
    // merely called assets.
    for (auto dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
        if (std::filesystem::exists(dir / "assets" / "scenes")) return dir / "assets";
    return std::filesystem::path(MAGNETAR_SOURCE_DIR) / "assets";
}

}  // namespace magnetar::app
