// Benchmark: 2,000 marbles dropped in a shallow grid onto a static floor; ms per step and sleepers.
#include <cstdio>
#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "physics_common.hpp"
#include "platform/physics/physics_world.hpp"

using namespace magnetar;

int main() {
    constexpr int kSide = 20, kLayers = 5, kSteps = 500;
    constexpr float kSpacing = 0.6f, kRadius = 0.25f, kDt = 0.02f;
    PhysicsWorld world;
    BodyDesc floor;
    floor.position = {0, -0.5f, 0};  // 120 x 1 x 120, top face at y = 0
    world.CreateBody(floor, ShapeDesc::Box({60, 0.5f, 60}));

    bench::Jitter jitter(12345);
    const ShapeDesc marble = ShapeDesc::Sphere(kRadius);
    std::vector<BodyId> marbles;
    for (int y = 0; y < kLayers; ++y)
        for (int z = 0; z < kSide; ++z)
            for (int x = 0; x < kSide; ++x) {
                BodyDesc d;
                d.motion = Motion::Dynamic;
                d.mass = 0.1f;
                d.rollingFriction = getenv("RF") ? atof(getenv("RF")) : 0.02f;
                const float half = (kSide - 1) * 0.5f;
                const float jx = jitter(0.05f), jz = jitter(0.05f);
                d.position = {(x - half) * kSpacing + jx, 1.0f + y * kSpacing, (z - half) * kSpacing + jz};
                marbles.push_back(world.CreateBody(d, marble));
            }

    bench::StepTimes all, first, last;
    for (int i = 0; i < kSteps; ++i) {
        bench::StepTimes& phase = i < 100 ? first : (i >= kSteps - 100 ? last : all);
        phase.Time([&] { world.Step(kDt); });
    }
    if (getenv("DIAG")) {
        float maxY = 0, maxV = 0, sumV = 0, maxR = 0; int above = 0;
        for (BodyId id : marbles) { auto p = world.GetPose(id).position; auto v = glm::length(world.Velocity(id));
            maxY = std::max(maxY, p.y); maxV = std::max(maxV, v); sumV += v; maxR = std::max(maxR, std::max(std::abs(p.x), std::abs(p.z))); above += p.y > 0.4f; }
        std::printf("maxY %.2f above-first-layer %d maxV %.3f meanV %.3f maxR %.1f\n", maxY, above, maxV, sumV / marbles.size(), maxR);
    }
    int sleeping = 0;
    for (BodyId id : marbles) sleeping += world.IsSleeping(id) ? 1 : 0;

    std::printf("falling marbles: %zu marbles, %d steps of %.2f s\n", marbles.size(), kSteps, kDt);
    first.Print("steps 1-100 (falling)");
    all.Print("steps 101-400");
    last.Print("steps 401-500");
    std::printf("ms per step over all %d steps: %.3f\n", kSteps, (first.Total() + all.Total() + last.Total()) / kSteps);
    std::printf("sleeping at the end: %d of %zu\n", sleeping, marbles.size());
    return 0;
}
