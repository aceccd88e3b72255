// Benchmark: 6,000 static marble colliders, 1,500 of them carried by a moving parent each frame.
#include <cstdio>

#include "physics_common.hpp"

using namespace magnetar;

int main() {
    constexpr int kStill = 4500, kCarried = 1500, kFrames = 500;
    constexpr float kRadius = 0.25f, kDt = 0.02f;
    bench::PhysicsEngine pe;
    Scene& scene = pe.scene();
    // Marbles lying along the track, never moving.
    for (int i = 0; i < kStill; ++i) {
        GameObject* m = scene.CreateGameObject("TrackMarble");
        m->transform().SetPosition({(i % 30 - 15) * 0.6f, kRadius, (i / 30) * 0.6f});
        m->AddComponent<SphereCollider>()->radius = kRadius;
    }
    // The player's body: marbles stacked under one holder that runs forward.
    GameObject* holder = scene.CreateGameObject("Holder");
    for (int i = 0; i < kCarried; ++i) {
        GameObject* m = scene.CreateGameObject("BodyMarble", &holder->transform());
        m->transform().SetLocalPosition({(i % 10 - 4.5f) * 0.5f, 1.0f + (i / 100) * 0.5f, (i / 10 % 10) * 0.5f});
        m->AddComponent<SphereCollider>()->radius = kRadius;
    }
    bench::StepTimes frames;
    for (int i = 0; i < kFrames; ++i) {
        holder->transform().SetPosition({0, 0, i * 0.1f});  // 5 units/s
        frames.Time([&] { pe.engine.Frame(kDt); });
    }
    const PhysicsWorld& world = scene.GetSystem<PhysicsSystem>()->world();
    std::printf("moving colliders: %d static marble colliders, %d move with their parent every frame, "
                "through components\n", kStill + kCarried, kCarried);
    frames.Print("frame with one fixed step");
    std::printf("ms per step: %.3f   [aim < 2]\n", frames.Mean());
    std::printf("bodies in the world: %zu\n", world.Stats().bodies);
    return 0;
}
