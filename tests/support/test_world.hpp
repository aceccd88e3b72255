// A headless engine with an empty scene, stepped at a fixed delta: the one-liner setup of engine tests.
#pragma once

#include <cstdlib>
#include <filesystem>

#include "platform/core/engine.hpp"
#include "platform/core/time.hpp"
#include "platform/services/log.hpp"

namespace magnetar::testing {

inline std::filesystem::path AssetsDir() {
    if (const char* env = std::getenv("MAGNETAR_ASSETS")) return env;
    return std::filesystem::path(MAGNETAR_SOURCE_DIR) / "assets";
}

struct TestWorld {
    explicit TestWorld(std::filesystem::path assets = AssetsDir()) : engine(EngineConfig{std::move(assets), true}) {
        Log::SetQuiet(true);
    }
    Scene& scene() { return engine.scene(); }
    GameObject* Make(const std::string& name, Transform* parent = nullptr) { return scene().CreateGameObject(name, parent); }
    template <class T>
    T* MakeWith(const std::string& name, Transform* parent = nullptr) {
        return Make(name, parent)->AddComponent<T>();
    }
    void Step(int frames = 1, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < frames; ++i) engine.Frame(dt);
    }
    /// Steps until `seconds` of game time have passed.
    void Run(double seconds, float dt = 1.0f / 60.0f) {
        double end = Time::time + seconds;
        while (Time::time + 1e-9 < end) engine.Frame(dt);
    }
    Engine engine;
};

}  // namespace magnetar::testing
