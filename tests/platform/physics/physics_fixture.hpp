// A headless scene with physics installed, and small builders for bodies and trigger listeners.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/physics/physics.hpp"
#include "support/test_world.hpp"

namespace magnetar {

/// Counts trigger enters on its object and remembers who came in; `onEnter` runs inside the callback.
class EnterRecorder final : public Component {
    MAGNETAR_COMPONENT(EnterRecorder)
public:
    int enters = 0;
    std::vector<std::string> others;
    std::function<void(Collider&)> onEnter;
    void OnTriggerEnter(Collider& other) override {
        ++enters;
        others.push_back(other.gameObject().name);
        if (onEnter) onEnter(other);
    }
};

class PhysicsScene : public ::testing::Test {
protected:
    PhysicsScene() { InstallPhysics(world.engine); }

    /// One fixed step per frame.
    void Steps(int n) { world.Step(n, 0.02f); }

    GameObject* Sphere(const std::string& name, Vec3 at, float radius = 0.25f, Transform* parent = nullptr) {
        GameObject* go = world.Make(name, parent);
        go->transform().SetPosition(at);
        go->AddComponent<SphereCollider>()->radius = radius;
        return go;
    }
    GameObject* Box(const std::string& name, Vec3 at, Vec3 size, bool trigger = false) {
        GameObject* go = world.Make(name);
        go->transform().SetPosition(at);
        auto* box = go->AddComponent<BoxCollider>();
        box->size = size;
        box->isTrigger = trigger;
        return go;
    }
    Rigidbody* Body(GameObject* go, bool kinematic = false, bool gravity = true) {
        auto* rb = go->AddComponent<Rigidbody>();
        rb->isKinematic = kinematic;
        rb->useGravity = gravity;
        return rb;
    }
    EnterRecorder* Listen(GameObject* go) { return go->AddComponent<EnterRecorder>(); }

    testing::TestWorld world;
};

}  // namespace magnetar
