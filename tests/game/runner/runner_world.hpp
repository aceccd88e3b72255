// A headless world in state Play with a scripted pointer: the fixture of the runner tests.
#pragma once

#include <filesystem>
#include <string>

#include <unistd.h>

#include "game/flow/game_manager.hpp"
#include "game/runner/register.hpp"
#include "platform/input/input.hpp"
#include "platform/input/scripted_pointer.hpp"
#include "platform/services/paths.hpp"
#include "support/test_world.hpp"

namespace magnetar::testing {

/// Keeps analytics and logs of the game manager out of the player's own data folder.
inline std::filesystem::path ScratchDataFolder(const std::string& tag) {
    auto dir = std::filesystem::temp_directory_path() / ("magnetar-runner-" + tag + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    SetDataFolder(dir);
    return dir;
}

struct RunnerWorld : TestWorld {
    explicit RunnerWorld(int screenWidth = 540, int screenHeight = 960) : pointer(input) {
        ScratchDataFolder("world");
        RegisterRunnerTypes();
        input.SetScreenSize(screenWidth, screenHeight);
        Input::Use(&input);
        gm = MakeWith<GameManager>("Game");
        gm->gameState = GameState::Play;
    }
    ~RunnerWorld() { Input::Use(nullptr); }

    /// One frame at 60 fps with the pointer events given so far.
    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            input.BeginFrame();
            Step(1);
        }
    }
    /// Frames until `seconds` of game time have passed.
    void Seconds(double seconds) {
        const double end = Time::time + seconds;
        while (Time::time + 1e-9 < end) Frame();
    }
    /// A template that is never live: cloned by the code under test.
    GameObject* Template(const std::string& name) { return engine.resources().store().NewObject(name, nullptr); }

    InputState input;
    ScriptedPointer pointer;
    GameManager* gm = nullptr;
};

}  // namespace magnetar::testing
