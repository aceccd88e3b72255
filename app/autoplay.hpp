// The autoplay bot: plays the game scene through the pointer, as a person would, and reports how the run ended.
#pragma once

#include <functional>
#include <string>

namespace magnetar {
class Engine;
}

namespace magnetar::app {

struct AutoplayOptions {
    int level = 0;              ///< level number to play (1 = the first); 0 plays whatever the stored progress says
    long maxFrames = 60L * 240; ///< gives up ("timeout") after this many frames
    std::string scene = "Game"; ///< the game scene, loaded by the bot
    float frameSeconds = 1.0f / 60.0f;
    /// Until the arena fight exists, reaching the arena at the end of the track ends the run as completed.
    bool untilArena = true;
    /// Called after every frame with the number of frames played so far (tools and tests watch or poke the run).
    std::function<void(long frame)> afterFrame;
};

struct AutoplayResult {
    std::string result = "timeout";  ///< "completed", "failed" or "timeout"
    int level = 0;                   ///< the level number played
    double gameTime = 0;             ///< seconds of game time from the scene load to the end
    int finalCount = 0;              ///< the player's magnet count at the end
    long frames = 0;
    // For tests and tools; not printed.
    bool pressedPlay = false;        ///< the run was started through the home screen's play button
    float widestSteer = 0;           ///< largest sideways offset of the player within its holder, units
    /// {"result": "completed", "level": 1, "gameTime": 12.5, "finalCount": 0, "frames": 750}
    std::string ToJson() const;
};

/// Writes the level's progress keys into the stored settings when `level` is set (so give the
/// program a scratch data folder), loads the game scene and plays it frame by frame: presses the
/// home screen's play button, then holds and drags to steer. Pointer events go into
/// Input::State(), which InstallInput's frame hook samples, so the engine must have it installed.
AutoplayResult RunAutoplay(Engine& engine, const AutoplayOptions& options);

/// The same bot for a windowed run, whose loop owns the frames: loads the game scene now and plays
/// from a frame hook; when the run ends it calls `onEnd` and asks the engine to quit. False (after
/// calling `onEnd`) when the scene could not be loaded.
bool WatchAutoplay(Engine& engine, const AutoplayOptions& options, std::function<void(const AutoplayResult&)> onEnd);

}  // namespace magnetar::app
