// The shipped game scene in a headless engine with every platform module, a private pointer and data folder.
#pragma once

#include <functional>
#include <string>

#include "game/flow/flow_fixture.hpp"
#include "game/flow/game_manager.hpp"
#include "platform/anim/animator.hpp"
#include "platform/input/input.hpp"
#include "platform/input/input_module.hpp"
#include "platform/input/scripted_pointer.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/render_system.hpp"
#include "platform/ui/ui_system.hpp"

namespace magnetar::testing {

class GameSceneTest : public FlowTest {
protected:
    static constexpr float kDt = 0.01f;

    GameSceneTest() : pointer(input) { Input::Use(&input); }
    ~GameSceneTest() override { Input::Use(nullptr); }

    /// Installs the modules in the app's order and loads `scene` from the game's assets.
    void Boot(const std::string& scene = "Game") {
        UseGameAssets();
        TestWorld& w = World();
        InstallInput(w.engine);
        InstallPhysics(w.engine);
        InstallRender(w.engine);
        InstallAnim(w.engine);
        InstallUi(w.engine);
        std::string error;
        ASSERT_TRUE(w.engine.LoadSceneNow(scene, &error)) << error;
    }
    void Step(int frames = 1) { World().Step(frames, kDt); }
    /// Steps until `done` holds; returns the game time that took (or `limit` when it never did).
    double SecondsUntil(const std::function<bool()>& done, double limit = 5) {
        const double start = Time::time;
        while (!done() && Time::time - start < limit) Step();
        return Time::time - start;
    }
    bool Shown(const char* path) {
        GameObject* go = FindAny(path);
        return go && go->activeInHierarchy();
    }
    GameManager& Manager() { return *GameManager::Instance(); }
    /// Presses and releases the pointer over an object's screen position, one frame each.
    void Tap(const char* path) {
        GameObject* go = FindAny(path);
        ASSERT_NE(go, nullptr) << path;
        const Vec3 p = go->transform().position();
        pointer.Down({p.x, p.y});
        Step();
        pointer.Up();
        Step();
    }

    InputState input;
    ScriptedPointer pointer;
};

}  // namespace magnetar::testing
