// Benchmark: 2,000 marbles dropped in a shallow grid onto a static floor; ms per step and sleepers.
#include <cstdio>
#include <vector>

#include "physics_common.hpp"
#include "platform/physics/physics_world.hpp"

using namespace magnetar;

// Each step's time goes into one of three accumulators by phase, and the overall mean is rebuilt
// from their totals.
int main() {
    // 20 x 20 x 5 gives the 2,000 marbles, and 500 steps of 0.02 s simulate 10 seconds.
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
                d.drag = 0.2f;
                d.angularDrag = 1.0f;  // the game's marble: rolls out and comes to rest
                // Centres the grid on the origin: half is 9.5, so x and z run from -5.7 to 5.7
                // before jitter.
                const float half = (kSide - 1) * 0.5f;
                const float jx = jitter(0.05f), jz = jitter(0.05f);
                // Layer centres go from 1.0 up to 3.4, so the lowest marbles start with 0.75 of
                // clear air under them.
                d.position = {(x - half) * kSpacing + jx, 1.0f + y * kSpacing, (z - half) * kSpacing + jz};
                marbles.push_back(world.CreateBody(d, marble));
            }

    bench::StepTimes all, falling, middle, last;
    for (int i = 0; i < kSteps; ++i) {
        // i from 0 to 99 is falling, 100 to 399 middle, 400 to 499 last; the reference lets one
        // Time call record into whichever was chosen.
        bench::StepTimes& phase = i < 100 ? falling : (i >= kSteps - 100 ? last : middle);
        auto step = [&] { world.Step(kDt); };
        phase.Time(step);
    }
    // Counted after the last step, so these queries stay out of the timings.
    int sleeping = 0;
    for (BodyId id : marbles) sleeping += world.IsSleeping(id) ? 1 : 0;
    const WorldStats st = world.Stats();

    std::printf("falling marbles: %zu marbles r=%.2f, %d steps of %.2f s, single thread\n", marbles.size(), kRadius,
                kSteps, kDt);
    falling.Print("steps 1-100 (fall, land)");
    middle.Print("steps 101-400 (spread)");
    last.Print("steps 401-500 (settle)");
    const double total = falling.Total() + middle.Total() + last.Total();
    std::printf("ms per step (all %d steps): %.3f   [aim < 7]\n", kSteps, total / kSteps);
    std::printf("sleeping at the end: %d of %zu  (contacts %zu, broadphase pairs %zu)\n", sleeping, marbles.size(),
                st.contacts, st.pairs);
    return 0;
}
