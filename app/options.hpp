// Command-line options of the game program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace magnetar::app {

struct Options {
    bool headless = false;
    std::string scene;                 // empty: the first scene of the build list
    std::optional<long> frames;        // headless: frames to run; window: frames before a screenshot
    std::optional<uint64_t> seed;
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::filesystem::path> assetsDir;
    bool autoplay = false;
    std::optional<int> level;          // autoplay: the level number to play
    std::optional<std::filesystem::path> screenshot;
    int width = 540, height = 960;
    bool fullscreen = false;
};

/// Parses argv; on bad arguments prints one line and returns nullopt with `exitCode` set (0 for --help).
std::optional<Options> ParseOptions(int argc, char** argv, int& exitCode);

/// The assets folder: --assets, $MAGNETAR_ASSETS, next to the program, or the source tree.
std::filesystem::path FindAssets(const Options& o, const char* argv0);

}  // namespace magnetar::app
